#include "gui/tekichu_list_window.h"

#include <QLabel>

#include "gui/grid_view.h"
#include "gui/twips.h"

namespace konshu::gui {
namespace {

// Outer size of the window, and the places of its controls (twips).
constexpr int kWindowWidth = 11910, kWindowHeight = 11565;
constexpr QRect kGridPlace(480, 360, 10935, 10575);
constexpr QRect kLabelPlace(600, 11160, 10695, 255);

QRect PxRect(const QRect& twips) { return QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height())); }

}  // namespace

TekichuListWindow::TekichuListWindow(BigPayoutList list, QWidget* parent) : QWidget(parent), list_(std::move(list)) {
  setObjectName(QStringLiteral("TekichuListWKT"));
  setWindowTitle(Utf8(kBigPayoutCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(Px(kWindowWidth), Px(kWindowHeight));

  grid_ = new GridView(&list_.tekichuFG, this);
  grid_->setObjectName(QStringLiteral("tekichuFG"));
  grid_->setGeometry(PxRect(kGridPlace));

  auto* label = new QLabel(Utf8(list_.label1), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setGeometry(PxRect(kLabelPlace));
  label_ = label;
}

// The grid reads the list until it is gone: it goes first.
TekichuListWindow::~TekichuListWindow() { delete grid_; }

QWidget* TekichuListWindow::control(const std::string& name) const {
  if (name == "tekichuFG") return grid_;
  if (name == "Label1") return label_;
  return nullptr;
}

}  // namespace konshu::gui
