#include "gui/grid_view.h"

#include <algorithm>

#include <QAbstractButton>
#include <QColor>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "gui/twips.h"

namespace konshu::gui {
namespace {

QColor ToColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

}  // namespace

// ------------------------------------------------------------ the model

GridTableModel::GridTableModel(const GridModel* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
  shownRows_ = grid_->rows();
}

void GridTableModel::Reset() {
  beginResetModel();
  shownRows_ = withTextOnly_ ? LastRowWithText() + 1 : grid_->rows();
  endResetModel();
}

int GridTableModel::LastRowWithText() const {
  for (int r = grid_->rows() - 1; r >= 0; --r)
    for (int c = 0; c < grid_->columns(); ++c)
      if (!grid_->Text(r, c).empty()) return r;
  return -1;
}

int GridTableModel::headerRows() const { return grid_->fixedRows() > 0 ? 1 : 0; }
int GridTableModel::headerColumns() const { return grid_->fixedColumns() > 0 ? 1 : 0; }

int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(shownRows_ - headerRows(), 0);
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_->columns() - headerColumns();
}

QVariant GridTableModel::Cell(int row, int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
      return Utf8(grid_->Text(row, column));
    case Qt::BackgroundRole:
      if (auto c = grid_->Back(row, column)) return ToColor(*c);
      return {};
    case Qt::ForegroundRole:
      if (auto c = grid_->Fore(row, column)) return ToColor(*c);
      return {};
    case Qt::TextAlignmentRole:
      if (row < grid_->fixedRows() || column < grid_->fixedColumns()) return {};
      switch (grid_->ColumnAlign(column)) {
        case GridModel::Align::Right: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case GridModel::Align::LeftTop: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
        case GridModel::Align::Left: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
      }
      return {};
    default:
      return {};
  }
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  return Cell(index.row() + headerRows(), index.column() + headerColumns(), role);
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (headerRows() == 0) return {};
    return Cell(0, section + headerColumns(), role);
  }
  if (headerColumns() == 0) return {};
  return Cell(section + headerRows(), 0, role);
}

QVariant GridTableModel::cornerData(int role) const {
  if (headerRows() == 0 || headerColumns() == 0) return {};
  return Cell(0, 0, role);
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ------------------------------------------------------------ the header

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QVariant back = model() ? model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole) : QVariant();
  if (!back.isValid()) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  painter->save();
  painter->fillRect(rect, back.value<QColor>());
  painter->setPen(QColor(128, 128, 128));
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->setPen(palette().color(QPalette::ButtonText));
  painter->drawText(rect.adjusted(3, 0, -3, 0), defaultAlignment().toInt(),
                    model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString());
  painter->restore();
}

// ------------------------------------------------------------ the view

GridView::GridView(const GridModel* grid, QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
  setVerticalHeader(new GridHeader(Qt::Vertical, this));
  model_ = new GridTableModel(grid, this);
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setGridStyle(Qt::SolidLine);
  setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(192, 192, 192); }"));
  horizontalHeader()->setVisible(model_->headerRows() > 0);
  verticalHeader()->setVisible(model_->headerColumns() > 0);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Uniform rows: a grid of thousands of rows is laid out without measuring them.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
  ApplySizes();
}

void GridView::FitToTexts(std::vector<int> keptColumns) {
  fit_ = true;
  keptWidths_ = std::move(keptColumns);
  // Captions wrap within their column; a text wider than a kept column is
  // cut at the cell's edge.
  horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap));
  horizontalHeader()->setTextElideMode(Qt::ElideNone);
  setTextElideMode(Qt::ElideNone);
  model_->ShowRowsWithText(true);
  Refresh();
}

void GridView::Refresh() {
  model_->Reset();
  horizontalHeader()->setVisible(model_->headerRows() > 0);
  verticalHeader()->setVisible(model_->headerColumns() > 0);
  ApplySizes();
  if (auto* corner = findChild<QAbstractButton*>()) corner->update();
}

void GridView::ApplySizes() {
  const GridModel& grid = model_->grid();
  const QFontMetrics metrics(font());
  constexpr int kPadding = 10;  // both sides of a cell's text and the grid line
  const int rowHeight = metrics.height() + 6;
  const int headerRows = model_->headerRows();
  const int headerColumns = model_->headerColumns();
  const int shownRows = model_->shownRows();
  verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setMinimumSectionSize(1);
  for (int r = headerRows; r < shownRows; ++r)
    if (grid.RowHeight(r) > 0) setRowHeight(r - headerRows, Px(grid.RowHeight(r)));

  // The grid's width or, left open, the caption's; fitted to the texts, at
  // least that and wider where a text needs it.
  auto width = [&](int column) {
    const QString caption = headerRows > 0 ? Utf8(grid.Text(0, column)) : QString();
    int w = grid.ColumnWidth(column) > 0 ? Px(grid.ColumnWidth(column))
                                         : std::max(metrics.horizontalAdvance(caption) + 14, 48);
    if (!fit_ || std::find(keptWidths_.begin(), keptWidths_.end(), column) != keptWidths_.end()) return w;
    for (int r = headerRows; r < shownRows; ++r) {
      const std::string& text = grid.Text(r, column);
      if (!text.empty()) w = std::max(w, metrics.horizontalAdvance(Utf8(text)) + kPadding);
    }
    return w;
  };
  std::vector<int> widths(static_cast<size_t>(grid.columns()));
  for (int c = 0; c < grid.columns(); ++c) widths[static_cast<size_t>(c)] = width(c);
  if (headerColumns > 0) verticalHeader()->setFixedWidth(widths[0]);
  for (int c = headerColumns; c < grid.columns(); ++c) setColumnWidth(c - headerColumns, widths[static_cast<size_t>(c)]);

  // Row 0: the grid's height; fitted to the texts, at least one line and as
  // high as its longest wrapped caption.
  if (headerRows > 0) {
    int h = grid.RowHeight(0) > 0 ? Px(grid.RowHeight(0)) : 0;
    if (fit_) {
      const QFontMetrics headerMetrics(horizontalHeader()->font());
      h = std::max(h, rowHeight);
      for (int c = headerColumns; c < grid.columns(); ++c) {
        const QString caption = Utf8(grid.Text(0, c));
        if (caption.isEmpty()) continue;
        const QRect box = headerMetrics.boundingRect(QRect(0, 0, std::max(widths[static_cast<size_t>(c)] - 6, 1), 10000),
                                                     Qt::AlignLeft | Qt::TextWordWrap, caption);
        h = std::max(h, box.height() + 6);
      }
    }
    if (h > 0) horizontalHeader()->setFixedHeight(h);
  }
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  // The corner over both headers shows cell (0, 0) in the header style.
  auto* corner = qobject_cast<QAbstractButton*>(watched);
  if (corner && event->type() == QEvent::Paint && model_->cornerData(Qt::DisplayRole).isValid()) {
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = model_->cornerData(Qt::DisplayRole).toString();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QVariant back = model_->cornerData(Qt::BackgroundRole);
    if (back.isValid()) {
      painter.fillRect(option.rect, back.value<QColor>());
      painter.setPen(QColor(128, 128, 128));
      painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
      painter.setPen(corner->palette().color(QPalette::ButtonText));
      painter.drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, option.text);
    } else {
      corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    }
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace konshu::gui
