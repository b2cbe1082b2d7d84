#pragma once
// A text literal of the web files in CP932, converted from the source's
// UTF-8 once per place of use.
#include <string>

#include "common/codec.h"

#define KONSHU_CP932(utf8)                                     \
  ([]() -> const std::string& {                                \
    static const std::string converted = ::konshu::Utf8ToCp932(utf8); \
    return converted;                                          \
  }())
