#include "gui/grid_view.h"

#include <QAbstractButton>
#include <QColor>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace konshu::gui {
namespace {

constexpr int kTwipsPerPixel = 15;
int Px(int twips) { return twips / kTwipsPerPixel; }

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QColor ToColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

}  // namespace

// ------------------------------------------------------------ the model

GridTableModel::GridTableModel(const GridModel* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int GridTableModel::headerRows() const { return grid_->fixedRows() > 0 ? 1 : 0; }
int GridTableModel::headerColumns() const { return grid_->fixedColumns() > 0 ? 1 : 0; }

int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_->rows() - headerRows();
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
  painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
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
  const int rowHeight = metrics.height() + 6;
  verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setMinimumSectionSize(1);
  for (int r = 0; r < grid.rows(); ++r) {
    if (grid.RowHeight(r) <= 0) continue;
    if (r < model_->headerRows())
      horizontalHeader()->setFixedHeight(Px(grid.RowHeight(r)));
    else
      setRowHeight(r - model_->headerRows(), Px(grid.RowHeight(r)));
  }
  // Open widths: the header text of the column, never its cells.
  auto width = [&](int column) {
    if (grid.ColumnWidth(column) > 0) return Px(grid.ColumnWidth(column));
    const QString header = model_->headerRows() > 0 ? QString::fromStdString(grid.Text(0, column)) : QString();
    return std::max(metrics.horizontalAdvance(header) + 14, 48);
  };
  if (model_->headerColumns() > 0) verticalHeader()->setFixedWidth(width(0));
  for (int c = model_->headerColumns(); c < grid.columns(); ++c) setColumnWidth(c - model_->headerColumns(), width(c));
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
