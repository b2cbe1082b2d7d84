#pragma once
// Where a sheet's line services write: one call per whole line (without its
// line end), into the file that the calling writer holds open.
#include <functional>
#include <string_view>

namespace konshu {

using LineSink = std::function<void(std::string_view line)>;

}  // namespace konshu
