#pragma once
// The scratch window CHUSIRIALTIME: its load step takes the race days'
// cancellations into the week's sorted files; it then shows its note until
// "触れないで" closes it.
#include <QWidget>

#include "acquisition/replay_jvlink.h"
#include "gui/gui_reporter.h"

namespace konshu::gui {

class ScratchWindow : public QWidget {
  Q_OBJECT
 public:
  ScratchWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent = nullptr);

  // InitScratchWindow, as a part of job `job` that closes this window's
  // Text1: an error that escapes it closes Text1 with its note, tells it in
  // a box titled `job` and ends the load step.
  void RunLoadStep(const QString& job);

 public slots:
  // Command1: closes this window. Every file is closed when its job ends,
  // so there is nothing else to close.
  void CloseScratchWindow();

 private:
  ReplayJvLink& jv_;
  const JvLinkSettings& settings_;
  GuiReporter reporter_;
};

}  // namespace konshu::gui
