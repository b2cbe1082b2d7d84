#pragma once
// The odds tables window QELMW8BODDSN: the tables are built by the main
// window's handler as the window's load step; the window then stays open
// with its one button, which closes it.
#include <QWidget>

namespace konshu::gui {

class OddsTablesWindow : public QWidget {
  Q_OBJECT
 public:
  explicit OddsTablesWindow(QWidget* parent = nullptr);

 public slots:
  void CloseOddsTablesWindow();  // Command1
};

}  // namespace konshu::gui
