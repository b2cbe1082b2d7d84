#pragma once
// The extended-structure window QELMW8BEXPDTHISWEEKNWKT: steps 4 and 5 from
// its own buttons, their status in its own text boxes and progress bars.
#include <QWidget>
#include <map>
#include <string>

#include "gui/gui_reporter.h"

namespace konshu::gui {

class ExpansionWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ExpansionWindow(QWidget* parent = nullptr);

  // A control by its name ("Command3", "Text1", "ProgressBar3", ...).
  QWidget* control(const std::string& name) const;

 public slots:
  void FixPreviousDay();               // Command3, step 4
  void CalculateExtendedStructures();  // Command1, step 5
  void CloseExpansionWindow();         // Command2

 private:
  GuiReporter reporter_;
  std::map<std::string, QWidget*> controls_;
};

}  // namespace konshu::gui
