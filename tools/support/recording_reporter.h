#pragma once
// A reporter for tests: keeps every call in order.
#include <string>
#include <vector>

#include "common/reporter.h"

namespace konshu::testing {

class RecordingReporter : public Reporter {
 public:
  struct Call {
    std::string kind;  // "status", "message", "colour", "progress", "pump"
    std::string box;
    std::string text;
    int64_t value = 0;
    int64_t maximum = 0;
  };

  void Status(std::string_view box, std::string_view text) override {
    calls.push_back({"status", std::string(box), std::string(text)});
  }
  void Message(std::string_view text) override { calls.push_back({"message", "", std::string(text)}); }
  void Colour(std::string_view box, uint32_t bgr) override {
    calls.push_back({"colour", std::string(box), "", static_cast<int64_t>(bgr)});
  }
  void Progress(std::string_view bar, int64_t value, int64_t maximum) override {
    calls.push_back({"progress", std::string(bar), "", value, maximum});
  }
  void Pump() override { calls.push_back({"pump", "", ""}); }

  // The texts written into one box, in order.
  std::vector<std::string> StatusTexts(const std::string& box) const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.kind == "status" && c.box == box) out.push_back(c.text);
    return out;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.kind == "message") out.push_back(c.text);
    return out;
  }
  // The last text of a box, or "" when none was written.
  std::string LastStatus(const std::string& box) const {
    auto t = StatusTexts(box);
    return t.empty() ? std::string() : t.back();
  }

  std::vector<Call> calls;
};

}  // namespace konshu::testing
