#pragma once
// The horse history window Kakoso (全過去走詳細): one instance for the whole
// program, modeless and without an owner. Loaded when asked for while
// closed; asked for while open, it only comes to the front.
#include <QWidget>
#include <string_view>

#include "display/horse_history.h"

class QPushButton;

namespace konshu::gui {

class GridView;

class HorseHistoryWindow : public QWidget {
  Q_OBJECT
 public:
  // OpenHorseHistory: the text of the clicked detail-grid cell.
  static HorseHistoryWindow* Open(std::string_view cellText);
  // The instance, if one was made.
  static HorseHistoryWindow* Instance();
  const GridModel& grid() const { return state_.grid(); }
  GridView* view() const { return view_; }
  QPushButton* closeButton() const { return command1_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  HorseHistoryWindow();
  // The window as wide as its loaded runs need, where the screen has room.
  void FitRuns();
  HorseHistoryWindowState state_;
  GridView* view_;
  QPushButton* command1_;
};

}  // namespace konshu::gui
