#pragma once
// How a job reaches the user: status texts in named boxes, modal messages,
// progress bars and the event pump. The windows, the command line and the
// tests each implement it. All texts are UTF-8.
#include <cstdint>
#include <string_view>

#include "common/notes.h"

namespace konshu {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Replaces the text of a status box ("Text1", "Label1", ...).
  virtual void Status(std::string_view box, std::string_view text) = 0;
  // A job's closing text into its status box: by default its text as the
  // box shows it. The windows keep its notes for the failure box, the
  // command line names the items the box leaves out.
  virtual void Closing(std::string_view box, const ClosingText& closing) { Status(box, closing.Text()); }
  // A message box with the text and an OK button; returns when it is closed.
  virtual void Message(std::string_view text) = 0;
  // Sets a box's background colour, as 0xBBGGRR (the window system's form).
  virtual void Colour(std::string_view box, uint32_t bgr) { (void)box; (void)bgr; }
  // Sets a progress bar's range and value.
  virtual void Progress(std::string_view bar, int64_t value, int64_t maximum) {
    (void)bar; (void)value; (void)maximum;
  }
  // Lets the windows repaint (no user input is taken while a job runs).
  virtual void Pump() {}
};

// A reporter that drops everything.
class NullReporter : public Reporter {
 public:
  void Status(std::string_view, std::string_view) override {}
  void Message(std::string_view) override {}
};

}  // namespace konshu
