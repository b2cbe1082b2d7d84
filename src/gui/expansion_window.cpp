/*
 * Builds a fixed-size window from the ExpansionWindowSpec, one widget per control spec chosen by
 * its kind, placed by converting twip geometry to pixels, kept by name in controls_ and bound by
 * name to reporter_. Three buttons, found by name, start two calculations or close the window.
 * Each calculation runs through reporter_.RunJob with its text box and end text, and the
 * calculation reports its progress back through the same reporter_. Closing the window deletes it.
 */
#include "gui/expansion_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "calculation/expansion.h"
#include "calculation/previous_day_fix.h"
#include "gui/twips.h"

namespace konshu::gui {

ExpansionWindow::ExpansionWindow(QWidget* parent) : QWidget(parent), reporter_(this) {
  const ExpansionWindowSpec& spec = konshu::ExpansionWindow();
  setObjectName(Utf8(spec.name));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(spec.caption));
  setFixedSize(Px(spec.clientWidth), Px(spec.clientHeight));

  // The labels' long captions fit their twip-sized boxes in a small face.
  QFont small = font();
  // A pixel size rather than a point size, so the text keeps the same size on screens of any DPI.
  small.setPixelSize(11);

  for (const WindowControlSpec& c : spec.controls) {
    const QString caption = Utf8(c.caption);
    QWidget* w = nullptr;
    if (c.kind == "button") {
      w = new QPushButton(caption, this);
    } else if (c.kind == "label") {
      auto* l = new QLabel(caption, this);
      l->setFont(small);
      w = l;
    } else if (c.kind == "progress") {
      auto* p = new QProgressBar(this);
      // The bar starts empty over 0 to spec.progressMaximum and shows no percentage text.
      p->setRange(0, spec.progressMaximum);
      p->setValue(0);
      p->setTextVisible(false);
      w = p;
    } else if (c.kind == "text") {
      auto* t = new QPlainTextEdit(caption, this);
      t->setFont(small);
      w = t;
    } else {
      auto* t = new QLineEdit(caption, this);
      t->setFont(small);
      w = t;
    }
    w->setObjectName(Utf8(c.name));
    w->setGeometry(Px(c.left), Px(c.top), Px(c.width), Px(c.height));
    // A later control with the same name replaces the earlier entry in the map.
    controls_[c.name] = w;
    reporter_.Bind(c.name, w);
  }

  // qobject_cast yields nullptr when the name is unknown or is not a button, so that button is
  // simply left unconnected.
  if (auto* b = qobject_cast<QPushButton*>(control("Command3")))
    connect(b, &QPushButton::clicked, this, &ExpansionWindow::FixPreviousDay);
  if (auto* b = qobject_cast<QPushButton*>(control("Command1")))
    connect(b, &QPushButton::clicked, this, &ExpansionWindow::CalculateExtendedStructures);
  if (auto* b = qobject_cast<QPushButton*>(control("Command2")))
    connect(b, &QPushButton::clicked, this, &ExpansionWindow::CloseExpansionWindow);
}

QWidget* ExpansionWindow::control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void ExpansionWindow::FixPreviousDay() {
  const QString name = JobName(this, "Command3");
  // The lambda captures by reference, so `name` and `this` are read from this stack frame.
  reporter_.RunJob(name, {"Text1", kPreviousDayFixEndText}, [&] {
    JobRunning job{this};
    const PreviousDayFixResult result = konshu::FixPreviousDay(reporter_);
    reporter_.JobEnded("Text1", name);
  });
}

void ExpansionWindow::CalculateExtendedStructures() {
  const QString name = JobName(this, "Command1");
  reporter_.RunJob(name, {"Text3", kExpansionEndText}, [&] {
    JobRunning job{this};
    const ExpansionResult result = konshu::CalculateExtendedStructures(reporter_);
    reporter_.JobEnded("Text3", name);
  });
}

void ExpansionWindow::CloseExpansionWindow() { close(); }

}  // namespace konshu::gui
