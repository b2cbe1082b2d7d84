#pragma once
// The Reporter over a window's boxes: status texts go into the text boxes and
// labels registered under their control names, progress into the progress
// bars, messages into modal message boxes with an OK button. Boxes a window
// does not hold are passed on to the next reporter (a job window's reporter
// passes the main window's boxes on to the main window's reporter).
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "acquisition/job_frame.h"
#include "common/reporter.h"

namespace konshu::gui {

// A colour given as the window system's long value 0xBBGGRR.
QColor ColourFromBgr(uint32_t bgr);

// Gives a widget a fixed background colour.
void PaintBackground(QWidget* widget, const QColor& colour);

// Where message texts go. By default a modal message box with the text and
// an OK button; tests install a sink that keeps the texts instead.
using MessageSink = std::function<void(QWidget* parent, const QString& text)>;
void SetMessageSink(MessageSink sink);  // an empty sink restores the message box
void ShowMessage(QWidget* parent, const QString& text);
// The closing text of a failed job: a warning under the title `title`. Like
// every message box it stays within the screen with its buttons in view: its
// lists name their first items with the count of the rest, and a text still
// too long for that shows its first notes. A box whose text is shortened
// holds the whole text, every item named, in its details.
void ShowFailure(QWidget* parent, const QString& title, const ClosingText& closing);

// The job a button of `window` starts, as the button's caption names it (its
// blanks made single): the title of the job's failure box.
QString JobName(const QWidget* window, const char* button);

// Shows a dialog and waits until it is done, as a modal dialog does; returns
// its result. While a job runs the dialog is modal to the job alone: the
// job's input filter gives it the clicks and keys and drops all others, and
// the window system does not block the other windows, so that the close box
// of a window the job holds still reaches it (and waits for the job's end)
// where a modal dialog would have it dropped. Outside a job it is modal.
int RunDialog(QDialog& dialog);

// The dialog a job waits on (innermost first), else the open modal dialog;
// nullptr when there is none.
QWidget* OpenDialog();

// Held while a job runs: the windows repaint but take no clicks or keys.
// User input to any window other than the open dialog (a message box, the
// download dialog) is dropped, not kept for after the job. The windows a
// job names are its own: none of them closes while the job runs. A close
// that arrives meanwhile (the close box, the end of the program) waits and
// is done when the last job holding that window has ended.
class JobRunning {
 public:
  explicit JobRunning(std::initializer_list<QWidget*> windows = {});
  ~JobRunning();
  JobRunning(const JobRunning&) = delete;
  JobRunning& operator=(const JobRunning&) = delete;
  static bool Active();

 private:
  std::vector<QPointer<QWidget>> windows_;
};

class GuiReporter : public Reporter {
 public:
  // `owner` is the parent of the message boxes; `next` takes the boxes this
  // reporter does not hold (may be null).
  explicit GuiReporter(QWidget* owner, Reporter* next = nullptr) : owner_(owner), next_(next) {}

  // Registers a control under its name: a QLabel, QLineEdit, QPlainTextEdit
  // or QProgressBar.
  void Bind(const std::string& name, QWidget* widget) { boxes_[name] = widget; }
  void SetNext(Reporter* next) { next_ = next; }

  void Status(std::string_view box, std::string_view text) override;
  void Closing(std::string_view box, const ClosingText& closing) override;
  void Message(std::string_view text) override;
  void Colour(std::string_view box, uint32_t bgr) override;
  void Progress(std::string_view bar, int64_t value, int64_t maximum) override;
  // Paints the status boxes written since the last pump (of any window),
  // then lets the windows handle their waiting events.
  void Pump() override;

  // The end of a job that wrote its closing text into `box` through this
  // reporter: when that text shows a note, the text also in a failure box,
  // since a status box shows only its start (a failure that a message told
  // while the job ran is not told again). The box's title is `job` (the
  // job's button), or else the owner window's.
  void JobEnded(std::string_view box, const QString& job = {});

  // Runs `body`, the code of job `job` (as its button names it), in the
  // frame every job runs in: the application folder held for its length,
  // the job checked against the replay root `root` it reads as `use` says,
  // and an error that escapes `body` caught once its unwinding has dropped
  // the job's temporaries. A folder another konshu holds, or a job the
  // check refuses, is told in a box titled `job`, and `body` is not run. An
  // error that escaped closes the job's status box `close.box` (this
  // reporter's or one it passes on) with `close.text` and a note naming the
  // job, as the command line closes it, and that closing text is told in
  // the box titled `job`. Without a root, the JVOpen error the job meets is
  // told with the root's words. Whether `body` ran to its end.
  bool RunJob(const QString& job, const std::function<void()>& body);
  bool RunJob(const QString& job, const JobClose& close, const std::function<void()>& body);
  bool RunJob(const QString& job, const JobClose& close, RootUse use, const std::filesystem::path& root,
              const std::function<void()>& body);

 private:
  QWidget* Find(std::string_view name) const;

  QPointer<QWidget> owner_;
  Reporter* next_;
  std::map<std::string, QPointer<QWidget>, std::less<>> boxes_;
  std::map<std::string, ClosingText, std::less<>> lastTexts_;  // by box, also those passed on
  std::string missingSource_;  // the words on a missing root while a job that opens a data set runs
};

}  // namespace konshu::gui
