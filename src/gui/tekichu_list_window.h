#pragma once
// The hit-list window TekichuListWKT: the loaded big-payout list on screen,
// the grid tekichuFG and the note Label1, placed by their twips.
#include <QWidget>
#include <string>

#include "archive/big_payout_list.h"

namespace konshu::gui {

class GridView;
class WindowContent;

class TekichuListWindow : public QWidget {
  Q_OBJECT
 public:
  // Renders `list`, which the window keeps; closing the window deletes it.
  explicit TekichuListWindow(BigPayoutList list, QWidget* parent = nullptr);
  ~TekichuListWindow() override;

  // "tekichuFG" or "Label1"; nullptr when none.
  QWidget* control(const std::string& name) const;
  const BigPayoutList& list() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  BigPayoutList list_;
  WindowContent* content_ = nullptr;  // the controls, scrolling where the window is smaller
  GridView* grid_ = nullptr;
  QWidget* label_ = nullptr;
};

}  // namespace konshu::gui
