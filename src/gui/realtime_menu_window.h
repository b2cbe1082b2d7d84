#pragma once
// The real-time menu QELP2RIALTIME: Ⅱ fetches the real-time odds, Ⅲ shows
// the real-time results window (one window, shown again while open), and
// the settings button opens the client's settings dialog.
#include <QPointer>
#include <QWidget>

#include "acquisition/replay_jvlink.h"
#include "gui/gui_reporter.h"
#include "gui/realtime_results_window.h"

namespace konshu::gui {

class RealTimeMenuWindow : public QWidget {
  Q_OBJECT
 public:
  RealTimeMenuWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent = nullptr);
  RealTimeResultsWindow* resultsWindow() const { return results_; }

 public slots:
  void FetchRealTimeOdds();          // Command1
  void ShowRealTimeResultsWindow();  // Command2
  void ShowJvLinkSettings();         // Command3

 private:
  ReplayJvLink& jv_;
  const JvLinkSettings& settings_;
  GuiReporter reporter_;
  QPointer<RealTimeResultsWindow> results_;
};

}  // namespace konshu::gui
