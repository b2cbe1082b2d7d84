#pragma once
// The factor-weight viewers FactorTURFZP, FactorDIRTZP and FactorHURDZP: the
// loaded viewer data on screen. The outer tab control SSTab1 with 30 item
// pages (a grid and its explanation box each), page F12's inner tab control
// with the two age charts and item 12's grid, and the legend below. The
// window is read-only: it handles no event of its own.
#include <QWidget>
#include <map>
#include <string>

#include "factorview/factor_viewer.h"

class QTabWidget;

namespace konshu::gui {

class FactorViewerWindow : public QWidget {
  Q_OBJECT
 public:
  // Renders `data`, which the window keeps; closing the window deletes it.
  explicit FactorViewerWindow(FactorViewerData data, QWidget* parent = nullptr);
  // The widgets read the data until they are gone: they go first.
  ~FactorViewerWindow() override;

  // A widget by its control name ("SSTab1", "YearTurfFG", "Text11",
  // "MaleAgeChart", ...); nullptr when none.
  QWidget* control(const std::string& name) const;
  const FactorViewerData& data() const { return data_; }

 private:
  QWidget* BuildPage(ItemPage& page);
  QWidget* BuildAgePage(ItemPage& page);
  QWidget* Box(const ExplanationBox& box);
  QWidget* Grid(const std::string& name, const GridModel* grid);
  QWidget* Chart(const AgeChart& chart);
  void Register(const std::string& name, QWidget* widget);

  FactorViewerData data_;
  std::map<std::string, QWidget*> controls_;
};

}  // namespace konshu::gui
