#pragma once
#include <QWidget>

namespace konshu::gui {

// The real-time results window QELHRRIALTIME: its job runs in the menu's
// handler as its load step; its button closes it.
class RealTimeResultsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RealTimeResultsWindow(QWidget* parent = nullptr);

 public slots:
  void CloseRealTimeResultsWindow();  // Command1
};

}  // namespace konshu::gui
