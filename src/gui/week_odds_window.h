#pragma once
// The week odds window QELFOTHISWEEKNWKT: two fetch buttons, the settings
// button and its status box. It reads through the main window's client and
// settings and carries its own download count and dialog result.
#include <QWidget>

#include "acquisition/fetch_week.h"
#include "acquisition/replay_jvlink.h"
#include "gui/gui_reporter.h"

class QPlainTextEdit;
class QPushButton;

namespace konshu::gui {

class WeekOddsWindow : public QWidget {
  Q_OBJECT
 public:
  WeekOddsWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent = nullptr);
  DownloadOwner& owner() { return owner_; }

 public slots:
  void ShowJvLinkSettings();     // Command1
  void FetchWeekOdds();          // Command2
  void FetchWeekTrifectaOdds();  // Command3

 private:
  ReplayJvLink& jv_;
  const JvLinkSettings& settings_;
  DownloadOwner owner_;
  GuiReporter reporter_;
};

}  // namespace konshu::gui
