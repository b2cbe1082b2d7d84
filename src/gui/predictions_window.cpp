#include "gui/predictions_window.h"

#include <QListWidget>

#include "common/codec.h"
#include "gui/twips.h"
#include "prediction/run.h"

namespace konshu::gui {

PredictionsWindow::PredictionsWindow(Reporter& mainReporter, QWidget* parent)
    : QWidget(parent), reporter_(this, &mainReporter), state_(std::make_unique<PredictionsState>()) {
  const PredictionsWindowSpec& spec = konshu::PredictionsWindow();
  setObjectName(Utf8(spec.name));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(spec.caption));
  setFixedSize(Px(spec.width), Px(spec.height));

  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  list1_->setGeometry(Px(spec.listLeft), Px(spec.listTop), Px(spec.listWidth), Px(spec.listHeight));
}

PredictionsWindow::~PredictionsWindow() = default;

void PredictionsWindow::RunLoadStep() {
  const PredictionsRunResult result = RunPredictions(*state_, reporter_);
  closingText_ = result.closingText;
  list1_->clear();
  for (const std::string& item : state_->List1Items) list1_->addItem(Utf8(Cp932ToUtf8(item)));
}

}  // namespace konshu::gui
