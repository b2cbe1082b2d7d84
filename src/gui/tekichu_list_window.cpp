#include "gui/tekichu_list_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <utility>

#include "gui/grid_view.h"
#include "gui/twips.h"
#include "gui/window_parts.h"

namespace konshu::gui {
namespace {

// Outer size of the window, and the places of its controls (twips).
constexpr int kWindowWidth = 11910, kWindowHeight = 11565;
constexpr QRect kGridPlace(480, 360, 10935, 10575);
constexpr QRect kLabelPlace(600, 11160, 10695, 255);

// The widths the window gives the columns whose width the load leaves as
// designed: bet type, payout, distance and the hit's number.
constexpr std::pair<int, int> kDesignedWidths[] = {{8, 1100}, {9, 1100}, {16, 900}, {19, 700}};

QRect PxRect(const QRect& twips) { return QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height())); }

}  // namespace

TekichuListWindow::TekichuListWindow(BigPayoutList list, QWidget* parent) : QWidget(parent), list_(std::move(list)) {
  setObjectName(QStringLiteral("TekichuListWKT"));
  setWindowTitle(Utf8(kBigPayoutCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  // Of its designed size where the screen has room, else as large as it
  // allows, the controls scrolling.
  const QSize designed(Px(kWindowWidth), Px(kWindowHeight));
  content_ = new WindowContent(this);
  content_->setMinimumSize(designed);
  OpenWithinScreen(this, designed);

  for (const auto& [column, twips] : kDesignedWidths)
    if (list_.tekichuFG.ColumnWidth(column) == 0) list_.tekichuFG.SetColumnWidth(column, twips);
  grid_ = new GridView(&list_.tekichuFG, content_);
  grid_->setObjectName(QStringLiteral("tekichuFG"));
  grid_->setGeometry(PxRect(kGridPlace));
  // The listed hits, not the thousands of empty rows after them; every
  // column as wide as its texts, so that no text is cut short.
  grid_->FitToTexts();

  auto* label = new QLabel(Utf8(list_.label1), content_);
  label->setObjectName(QStringLiteral("Label1"));
  label->setGeometry(PxRect(kLabelPlace));
  // The note is one line in its place: a smaller face where it would be cut.
  // The face is sized in pixels or in points, whichever it was given in.
  QFont face = label->font();
  const bool pixels = face.pixelSize() > 0;
  const auto wider = [&] { return QFontMetrics(face).horizontalAdvance(label->text()) > label->width(); };
  if (pixels) {
    while (face.pixelSize() > 8 && wider()) face.setPixelSize(face.pixelSize() - 1);
  } else {
    while (face.pointSizeF() > 6 && wider()) face.setPointSizeF(face.pointSizeF() - 0.5);
  }
  label->setFont(face);
  label_ = label;
  // The grid takes the width the window gives beyond its design.
  content_->resized = [this] {
    grid_->setGeometry(PxRect(kGridPlace).adjusted(0, 0, std::max(0, content_->width() - Px(kWindowWidth)), 0));
  };
}

void TekichuListWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window wider, as far as the screen has room, by what the grid
  // lacks to show the columns up to the payouts whole.
  GrowWithinScreen(this, grid_->WidthThroughColumn(kHitPayoutColumn) - grid_->width(), 0);
}

// The grid reads the list until it is gone: it goes first.
TekichuListWindow::~TekichuListWindow() { delete grid_; }

QWidget* TekichuListWindow::control(const std::string& name) const {
  if (name == "tekichuFG") return grid_;
  if (name == "Label1") return label_;
  return nullptr;
}

}  // namespace konshu::gui
