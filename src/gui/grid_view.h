#pragma once
// A GridModel on screen: a QTableView over one generic model that reads the
// plain grid's cells on demand (no item per cell). The grid's fixed rows are
// the horizontal header (one band per fixed row) and its fixed column 0 the
// vertical header, so both stay in place when the grid scrolls; the corner
// shows column 0 of the fixed rows. Further fixed columns scroll with the
// others. A cell given only a back colour gets the text colour that reads
// best on it. Widths in twips (15 to the pixel); a width of 0 is fitted to
// the column's caption. A view fitted to its texts takes the widths as
// minimums and widens a column to its longest text, trailing blanks not
// counted (unless the window keeps the column's width), wraps the captions
// of the fixed rows between their words (a column is as wide as a word
// that cannot break) and, unless asked to show them, does not show the
// rows after the last row with any text. The captions in the corner stay
// on one line, and the fixed column is as wide as they are. The cells of the
// grid's long-text rows do not widen their columns: cut short with an
// ellipsis, they carry their whole text in their tooltips. A grid shown
// anew starts at its top-left; scrolled sideways, it draws every cell and
// heading in view anew (those its edges cut are drawn for those edges).
#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <vector>

#include "common/gridmodel.h"

namespace konshu::gui {

// A caption in lines no wider than `width`, broken between its words:
// after a blank; where kanji, kana and Latin letters meet, save kana after
// kanji (the kanji's own ending); before an opening bracket and after a
// closing mark. Digits and dashes stay with what they touch. A word wider
// than a line breaks between its kanji, and a piece still wider between its
// characters. Blanks at a break are dropped.
QStringList CaptionLines(const QString& caption, const QFontMetrics& metrics, int width);
// What a cell at `rect` shows of its text `text` in a view `width` pixels
// wide. Where the view's left or right edge cuts the cell: `rect` is its
// part in view and `cut` how the text is cut short there (Qt::ElideLeft at
// the left edge, its end in view without the blanks that pad it; else
// Qt::ElideRight, its start), and a text of blanks alone (half-width or
// full-width spaces) is empty, so that no ellipsis marks it. A cell in view
// is as it is, `cut` Qt::ElideNone.
struct CellInView {
  QRect rect;
  QString text;
  Qt::TextElideMode cut = Qt::ElideNone;
};
CellInView CellTextInView(const QString& text, const QRect& rect, int width);

// The width of the caption's widest piece that those lines break only
// between its characters: a word of kana or of Latin letters, a kanji with
// its kana.
int CaptionPieceWidth(const QString& caption, const QFontMetrics& metrics);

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

  // Cell (0, 0) when it is both in a fixed row and the fixed column.
  QVariant cornerData(int role) const { return cornerCell(0, role); }
  // Cell (row, 0) for a fixed row `row`.
  QVariant cornerCell(int row, int role) const;
  // A header cell: fixed row `row` of the view's column `section`
  // (horizontal), or column 0 of the view's row `section` (vertical, row 0).
  QVariant headerCell(Qt::Orientation orientation, int row, int section, int role) const;
  // Rows the horizontal header takes (the grid's fixed rows) and columns the
  // vertical header takes (0 or 1).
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
  const GridModel* grid_;
  int shownRows_ = 0;
  bool withTextOnly_ = false;
};

// A header that paints a section's own back colour where the grid sets one
// and, horizontal, one band per fixed row of the grid; a section the view's
// edge cuts shows its captions as the cells below it show their texts.
class GridHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit GridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);
  // Heights of the bands of the fixed rows, top first (horizontal header).
  void SetBandHeights(std::vector<int> heights) { bands_ = std::move(heights); }
  // Cell `row` of a header section, or of the corner (`section` -1), in `rect`.
  void PaintCell(QPainter* painter, const QRect& rect, int section, int row, const QWidget* on) const;
  // The bands' rectangles within `rect`: one per fixed row, the last taking the rest.
  std::vector<QRect> Bands(const QRect& rect, int rows) const;
  // A header of fixed thickness is that thick without measuring its sections.
  QSize sizeHint() const override;
  // The width a caption has in a section `sectionWidth` wide.
  int CaptionRoom(int sectionWidth) const;
  // Whether the captions wrap, and the lines of one in a section that wide.
  bool WrapsCaptions() const { return (defaultAlignment().toInt() & Qt::TextWordWrap) != 0; }
  QStringList CaptionLinesIn(const QString& caption, int sectionWidth) const;
  // What a cell of a header section at `rect` shows of `text` (its caption
  // in lines laid for the whole section) on `on`: a section the left or
  // right edge cuts shows in its part in view, each line whole there or
  // cut short with an ellipsis at that edge, as its cells are ("…1" of
  // 単勝1, never "勝1"); a section in view shows all of it.
  struct InView {
    QRect rect;
    QString text;
    bool cut = false;
  };
  InView CaptionInView(const QString& text, const QRect& rect, const QWidget* on) const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

 private:
  std::vector<int> bands_;
};

// Paints the cells: the texts of long-text rows cut short with an
// ellipsis where the column is narrower, the whole text in the tooltip; a
// text that the view's right or left edge cuts, cut short with an ellipsis
// at that edge, so that what is left of it never reads as a whole, shorter
// text ("161" of 16130, "2.152" of -2.152).
class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  GridDelegate(const GridTableModel* model, QObject* parent);
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  bool LongText(const QModelIndex& index) const;
  const GridTableModel* model_;
};

class GridView : public QTableView {
  Q_OBJECT
 public:
  GridView(const GridModel* grid, QWidget* parent = nullptr);
  GridTableModel* gridModel() const { return model_; }
  // Shows the grid anew after it changed: cells, sizes and headers, scrolled
  // to the top-left.
  void Refresh();
  // Fits the view to its texts (above); the grid columns in `keptColumns`
  // keep the grid's width (cells whose end is meant to stay out of sight).
  // FitRows::All shows the empty rows after the last text too;
  // FitCaptions::OneLine makes a column as wide as its captions too.
  enum class FitRows { WithText, All };
  enum class FitCaptions { Wrap, OneLine };
  void FitToTexts(std::vector<int> keptColumns = {}, FitRows rows = FitRows::WithText,
                  FitCaptions captions = FitCaptions::Wrap);
  // The size that shows every shown row and column without scrolling.
  QSize ContentSize() const;
  // The width that shows the grid's columns up to and including `last`
  // whole beside a vertical scroll bar (every column: the grid's last).
  int WidthThroughColumn(int last) const;
  // The height that shows every shown row in a view `width` wide: that of
  // ContentSize, and a horizontal scroll bar's more when the columns need
  // more than the width.
  int ContentHeight(int width) const;
  // The same for every row of the grid, shown or not (rows of the height
  // the grid leaves open as high as a text row).
  int HeightForAllRows(int width) const;
  // The height of a row the grid leaves open: a line of text.
  int RowHeight() const;
  // Every row of the grid in view, shown or not: where the view is too low
  // for them at the height of a text row, the rows it leaves open are
  // lower, down to the text's own height and a pixel above and below it.
  void KeepAllRowsInView();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void ApplySizes();
  void FitRowHeight();
  QSize HeaderExtent() const;
  GridHeader* header() const;
  GridTableModel* model_;
  bool fit_ = false;
  std::vector<int> keptWidths_;
  bool wrapCaptions_ = true;
  bool allRowsInView_ = false;
};

}  // namespace konshu::gui
