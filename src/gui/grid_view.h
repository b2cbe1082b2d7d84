#pragma once
// A GridModel on screen: a QTableView over one generic model that reads the
// plain grid's cells on demand (no item per cell). The grid's fixed row 0 is
// the horizontal header and its fixed column 0 the vertical header, so both
// stay in place when the grid scrolls; the corner shows cell (0, 0). Further
// fixed rows or columns scroll with the others. Widths in twips (15 to the
// pixel); a width of 0 is fitted to the column's caption. A view fitted to
// its texts takes the widths as minimums and widens a column to its longest
// text (unless the window keeps the column's width), wraps the captions of
// row 0 and does not show the rows after the last row with any text.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <vector>

#include "common/gridmodel.h"

namespace konshu::gui {

class GridTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `grid` must outlive the model.
  explicit GridTableModel(const GridModel* grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Cell (0, 0) when it is both in the fixed row and the fixed column.
  QVariant cornerData(int role) const;
  // Rows and columns the headers take (0 or 1 each).
  int headerRows() const;
  int headerColumns() const;
  const GridModel& grid() const { return *grid_; }
  // After the grid's cells, size or colours changed.
  void Reset();
  // Rows of the grid the view shows: all, or up to the last row with any text.
  int shownRows() const { return shownRows_; }
  void ShowRowsWithText(bool only) {
    withTextOnly_ = only;
    Reset();
  }

 private:
  QVariant Cell(int row, int column, int role) const;
  int LastRowWithText() const;
  const GridModel* grid_;
  int shownRows_ = 0;
  bool withTextOnly_ = false;
};

// A header that paints a section's own back colour where the grid sets one.
class GridHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit GridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class GridView : public QTableView {
  Q_OBJECT
 public:
  GridView(const GridModel* grid, QWidget* parent = nullptr);
  GridTableModel* gridModel() const { return model_; }
  // Shows the grid anew after it changed: cells, sizes and headers.
  void Refresh();
  // Fits the view to its texts (above); the grid columns in `keptColumns`
  // keep the grid's width (cells whose end is meant to stay out of sight).
  void FitToTexts(std::vector<int> keptColumns = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplySizes();
  GridTableModel* model_;
  bool fit_ = false;
  std::vector<int> keptWidths_;
};

}  // namespace konshu::gui
