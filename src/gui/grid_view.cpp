#include "gui/grid_view.h"

#include <algorithm>

#include <QAbstractButton>
#include <QColor>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>

#include "gui/twips.h"

namespace konshu::gui {
namespace {

QColor ToColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

constexpr int kCellPadding = 10;  // both sides of a cell's text and the grid line

QString TrimmedEnd(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

// The part of `rect` in a view `edge` pixels wide, and how a text there is
// cut short where an edge cuts it: at the left edge its end in view
// (Qt::ElideLeft), else its start (Qt::ElideRight); Qt::ElideNone where
// `rect` lies in view.
Qt::TextElideMode CutAtEdges(QRect& rect, int edge) {
  const bool left = rect.left() < 0 && rect.right() >= 0;
  const bool right = rect.left() < edge && rect.right() >= edge;
  if (left) rect.setLeft(0);
  if (right) rect.setRight(edge - 1);
  return left && !right ? Qt::ElideLeft : left || right ? Qt::ElideRight : Qt::ElideNone;
}

// Whether a text is only blanks (half-width or full-width spaces): it shows nothing.
bool IsBlank(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); });
}

}  // namespace

CellInView CellTextInView(const QString& text, const QRect& rect, int width) {
  CellInView shown{rect, text, Qt::ElideNone};
  shown.cut = CutAtEdges(shown.rect, width);
  if (shown.cut == Qt::ElideNone) return shown;
  // Its end in view at the left edge, not the blanks that pad it to its
  // field; a text of blanks alone has nothing to mark as cut.
  if (shown.cut == Qt::ElideLeft) shown.text = TrimmedEnd(shown.text);
  if (IsBlank(shown.text)) shown.text.clear();
  return shown;
}

namespace {

// A text as measured for its column: trailing blanks take no room.
QString Measured(const std::string& text) { return TrimmedEnd(Utf8(text)); }

// What a character is to the breaking of captions into lines.
enum class CharKind { Space, Open, Close, Join, Digit, Kanji, Hiragana, Katakana, Latin, Other };

CharKind KindOf(QChar c) {
  if (c.isSpace()) return CharKind::Space;
  switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
      return CharKind::Open;
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
      return CharKind::Close;
    case QChar::Punctuation_Dash:
      return CharKind::Join;
    default:
      break;
  }
  // The long-vowel and voicing marks belong to their kana.
  if (c == QChar(0x30FC) || c == QChar(0xFF70) || c == QChar(0x309B) || c == QChar(0x309C)) return CharKind::Join;
  if (c.isDigit()) return CharKind::Digit;
  switch (c.script()) {
    case QChar::Script_Han: return CharKind::Kanji;
    case QChar::Script_Hiragana: return CharKind::Hiragana;
    case QChar::Script_Katakana: return CharKind::Katakana;
    case QChar::Script_Latin: return CharKind::Latin;
    default: return CharKind::Other;
  }
}

// Where a caption may break between two characters: not at all, between
// its words, or only where a word is wider than its line (between kanji).
enum class Break { None, Word, Kanji };

Break BreakBetween(CharKind a, CharKind b) {
  using K = CharKind;
  if (b == K::Space || b == K::Close || a == K::Open) return Break::None;
  if (a == K::Space || b == K::Open || a == K::Close) return Break::Word;
  if (a == K::Join || b == K::Join || a == K::Digit || b == K::Digit) return Break::None;
  if (a == b) return a == K::Kanji ? Break::Kanji : Break::None;
  if (a == K::Kanji && b == K::Hiragana) return Break::None;
  return Break::Word;
}

// The caption cut at its breaks of `level` and above: its words
// (Break::Word) or their pieces (Break::Kanji).
QStringList CaptionParts(const QString& caption, Break level) {
  QStringList parts;
  qsizetype start = 0;
  for (qsizetype i = 1; i < caption.size(); ++i) {
    const Break b = BreakBetween(KindOf(caption.at(i - 1)), KindOf(caption.at(i)));
    if (b == Break::Word || (b == Break::Kanji && level == Break::Kanji)) {
      parts << caption.mid(start, i - start);
      start = i;
    }
  }
  if (start < caption.size()) parts << caption.mid(start);
  return parts;
}

// Lays `parts` into `lines` after the open `line`: each on the line while
// it fits, on a new line when it fits there, and otherwise in its own
// parts of the next level (words, pieces, characters).
void LayParts(const QStringList& parts, Break level, const QFontMetrics& metrics, int width, QStringList& lines,
              QString& line) {
  const auto fits = [&](const QString& s) { return metrics.horizontalAdvance(TrimmedEnd(s)) <= width; };
  const auto newLine = [&] {
    // A line of blanks only is dropped with its blanks.
    if (!TrimmedEnd(line).isEmpty()) lines << TrimmedEnd(line);
    line.clear();
  };
  for (const QString& part : parts) {
    if (fits(line + part)) {
      line += part;
    } else if (fits(part)) {
      newLine();
      line = part;
    } else if (level == Break::Word) {
      LayParts(CaptionParts(part, Break::Kanji), Break::Kanji, metrics, width, lines, line);
    } else if (level == Break::Kanji && part.size() > 1) {
      QStringList characters;
      for (qsizetype i = 0; i < part.size(); ++i) {
        const bool pair = part.at(i).isHighSurrogate() && i + 1 < part.size();
        characters << part.mid(i, pair ? 2 : 1);
        if (pair) ++i;
      }
      LayParts(characters, Break::None, metrics, width, lines, line);
    } else {
      newLine();
      line = part;
    }
  }
}

}  // namespace

QStringList CaptionLines(const QString& caption, const QFontMetrics& metrics, int width) {
  QStringList lines;
  QString line;
  LayParts(CaptionParts(caption, Break::Word), Break::Word, metrics, width, lines, line);
  if (!TrimmedEnd(line).isEmpty() || lines.isEmpty()) lines << TrimmedEnd(line);
  return lines;
}

int CaptionPieceWidth(const QString& caption, const QFontMetrics& metrics) {
  int widest = 0;
  for (const QString& piece : CaptionParts(caption, Break::Kanji))
    widest = std::max(widest, metrics.horizontalAdvance(TrimmedEnd(piece)));
  return widest;
}

// ------------------------------------------------------------ the model

GridTableModel::GridTableModel(const GridModel* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
  shownRows_ = grid_->rows();
}

void GridTableModel::Reset() {
  beginResetModel();
  shownRows_ = withTextOnly_ ? std::max(grid_->LastRowWithText() + 1, headerRows()) : grid_->rows();
  endResetModel();
}

int GridTableModel::headerRows() const { return grid_->fixedRows(); }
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
      // The grid's text colour; with only a back colour, the one that reads on it.
      if (auto c = grid_->Fore(row, column)) return ToColor(*c);
      if (auto c = grid_->Back(row, column)) return ToColor(ContrastText(*c));
      return {};
    case Qt::ToolTipRole: {
      // A cell of a long-text row may be shortened on screen: its whole text.
      if (!grid_->IsLongTextRow(row) || grid_->IsFixed(row, column)) return {};
      const QString text = Measured(grid_->Text(row, column));
      return text.isEmpty() ? QVariant() : QVariant(text);
    }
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
  return headerCell(orientation, 0, section, role);
}

QVariant GridTableModel::headerCell(Qt::Orientation orientation, int row, int section, int role) const {
  if (orientation == Qt::Horizontal) {
    if (row < 0 || row >= headerRows()) return {};
    return Cell(row, section + headerColumns(), role);
  }
  if (headerColumns() == 0 || row != 0) return {};
  return Cell(section + headerRows(), 0, role);
}

QVariant GridTableModel::cornerCell(int row, int role) const {
  if (row < 0 || row >= headerRows() || headerColumns() == 0) return {};
  return Cell(row, 0, role);
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ------------------------------------------------------------ the header

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

QSize GridHeader::sizeHint() const {
  if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth()) return {minimumWidth(), length()};
  if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight()) return {length(), minimumHeight()};
  return QHeaderView::sizeHint();
}

int GridHeader::CaptionRoom(int sectionWidth) const {
  // The style's label margin, and at least the 3 pixels of a coloured caption.
  const int margin = std::max(3, style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this));
  return std::max(sectionWidth - 2 * margin, 1);
}

QStringList GridHeader::CaptionLinesIn(const QString& caption, int sectionWidth) const {
  return CaptionLines(caption, fontMetrics(), CaptionRoom(sectionWidth));
}

std::vector<QRect> GridHeader::Bands(const QRect& rect, int rows) const {
  std::vector<QRect> bands;
  int top = rect.top();
  for (int r = 0; r < rows; ++r) {
    const bool last = r + 1 == rows || static_cast<size_t>(r) >= bands_.size();
    const int h = last ? rect.bottom() + 1 - top : bands_[static_cast<size_t>(r)];
    bands.emplace_back(rect.left(), top, rect.width(), h);
    if (last) break;
    top += h;
  }
  return bands;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const auto* m = qobject_cast<const GridTableModel*>(model());
  const int rows = m && orientation() == Qt::Horizontal ? m->headerRows() : 1;
  const bool plain = rows == 1 && !model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole).isValid();
  // A section an edge cuts is painted cell by cell, its caption cut there.
  const bool cut = orientation() == Qt::Horizontal && (rect.left() < 0 || rect.right() >= width());
  if (!m || (plain && !cut)) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  const std::vector<QRect> bands = Bands(rect, rows);
  for (size_t r = 0; r < bands.size(); ++r) PaintCell(painter, bands[r], logicalIndex, static_cast<int>(r), this);
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  // A wrapped caption in its lines, broken between its words.
  if (WrapsCaptions() && orientation() == Qt::Horizontal) {
    option->text = CaptionLinesIn(option->text, sectionSize(logicalIndex)).join(QLatin1Char('\n'));
    option->textAlignment = Qt::Alignment::fromInt(option->textAlignment.toInt() & ~Qt::TextWordWrap);
  }
}

void GridHeader::PaintCell(QPainter* painter, const QRect& rect, int section, int row, const QWidget* on) const {
  const auto* m = static_cast<const GridTableModel*>(model());
  const auto cell = [&](int role) {
    return section < 0 ? m->cornerCell(row, role) : m->headerCell(orientation(), row, section, role);
  };
  QString text = cell(Qt::DisplayRole).toString();
  const QVariant back = cell(Qt::BackgroundRole);
  // The corner's cells have the vertical header's alignment, the others their own header's.
  Qt::Alignment align = defaultAlignment();
  // A wrapped caption in its lines, broken between its words.
  if (WrapsCaptions()) {
    text = CaptionLinesIn(text, rect.width()).join(QLatin1Char('\n'));
    align = Qt::Alignment::fromInt(align.toInt() & ~Qt::TextWordWrap);
  }
  // The cell whole, its caption in the part in view.
  const InView shown = CaptionInView(text, rect, on);
  painter->save();
  if (back.isValid()) {
    painter->fillRect(rect, back.value<QColor>());
    painter->setPen(QColor(128, 128, 128));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    const QVariant fore = cell(Qt::ForegroundRole);
    painter->setPen(fore.isValid() ? fore.value<QColor>() : palette().color(QPalette::ButtonText));
    painter->drawText(shown.rect.adjusted(3, 0, -3, 0), align.toInt(), shown.text);
  } else {
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = section;
    option.text = shown.text;
    option.textAlignment = align;
    option.position = QStyleOptionHeader::OnlyOneSection;
    const QVariant fore = cell(Qt::ForegroundRole);
    if (fore.isValid()) option.palette.setColor(QPalette::ButtonText, fore.value<QColor>());
    if (shown.cut) {
      style()->drawControl(QStyle::CE_HeaderSection, &option, painter, on);
      option.rect = shown.rect;
      option.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, on);
      style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, on);
    } else {
      style()->drawControl(QStyle::CE_Header, &option, painter, on);
    }
  }
  painter->restore();
}

GridHeader::InView GridHeader::CaptionInView(const QString& text, const QRect& rect, const QWidget* on) const {
  InView shown{rect, text};
  if (orientation() != Qt::Horizontal || on != this) return shown;
  // The end of a line in view at the left edge, its start at the right;
  // the blanks that pad a caption neither count nor move the ellipsis.
  const Qt::TextElideMode mode = CutAtEdges(shown.rect, width());
  if (mode == Qt::ElideNone) return shown;
  shown.cut = true;
  const int room = CaptionRoom(shown.rect.width());
  const QFontMetrics metrics = fontMetrics();
  QStringList lines = text.split(QLatin1Char('\n'));
  const QString ellipsis(QChar(0x2026));
  for (QString& line : lines) {
    line = TrimmedEnd(line);
    if (metrics.horizontalAdvance(line) <= room) continue;
    line = metrics.elidedText(line, mode, room);
    // The font metrics leave a caption of one character as it is: it gives
    // way to the ellipsis, or to nothing where even that has no room.
    if (metrics.horizontalAdvance(line) > room)
      line = metrics.horizontalAdvance(ellipsis) <= room ? ellipsis : QString();
  }
  shown.text = lines.join(QLatin1Char('\n'));
  return shown;
}

// ------------------------------------------------------------ the cells

GridDelegate::GridDelegate(const GridTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

bool GridDelegate::LongText(const QModelIndex& index) const {
  return model_->grid().IsLongTextRow(index.row() + model_->headerRows());
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // A long text is cut short with an ellipsis, its end in the tooltip; the
  // blanks that pad it to its field neither count nor move the ellipsis.
  if (LongText(index)) {
    option->textElideMode = Qt::ElideRight;
    option->text = TrimmedEnd(option->text);
  }
  // A cell the view's right or left edge cuts (the left: the first in view
  // when the last column is scrolled to the right edge) is drawn in its
  // part in view: its text there, whole or cut short with an ellipsis at
  // the edge ("2.152" of -2.152 is never shown).
  const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
  if (!view) return;
  const CellInView shown = CellTextInView(option->text, option->rect, view->viewport()->width());
  if (shown.cut == Qt::ElideNone) return;
  option->rect = shown.rect;
  option->text = shown.text;
  option->textElideMode = shown.cut;
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
  // The tooltip of a long text only where the cell does not show it whole.
  if (event && event->type() == QEvent::ToolTip && LongText(index)) {
    const QString text = index.data(Qt::ToolTipRole).toString();
    if (text.isEmpty() || option.fontMetrics.horizontalAdvance(text) + kCellPadding <= option.rect.width()) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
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
  setItemDelegate(new GridDelegate(model_, this));
  ApplySizes();
}

GridHeader* GridView::header() const { return static_cast<GridHeader*>(horizontalHeader()); }

void GridView::FitToTexts(std::vector<int> keptColumns, FitRows rows, FitCaptions captions) {
  fit_ = true;
  keptWidths_ = std::move(keptColumns);
  wrapCaptions_ = captions == FitCaptions::Wrap;
  // Captions wrap within their column; a text wider than a kept column is
  // cut at the cell's edge.
  if (wrapCaptions_)
    horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap));
  horizontalHeader()->setTextElideMode(Qt::ElideNone);
  setTextElideMode(Qt::ElideNone);
  model_->ShowRowsWithText(rows == FitRows::WithText);
  Refresh();
}

void GridView::Refresh() {
  model_->Reset();
  horizontalHeader()->setVisible(model_->headerRows() > 0);
  verticalHeader()->setVisible(model_->headerColumns() > 0);
  ApplySizes();
  // Another race, horse or day: from its first row and column.
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  if (auto* corner = findChild<QAbstractButton*>()) corner->update();
}

void GridView::ApplySizes() {
  const GridModel& grid = model_->grid();
  const QFontMetrics metrics(font());
  const int rowHeight = RowHeight();
  const int headerRows = model_->headerRows();
  const int headerColumns = model_->headerColumns();
  const int shownRows = model_->shownRows();
  // (A view that keeps all rows in view sets their height below, once.)
  if (!allRowsInView_) verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setMinimumSectionSize(1);
  for (int r = headerRows; r < shownRows; ++r)
    if (grid.RowHeight(r) > 0) setRowHeight(r - headerRows, Px(grid.RowHeight(r)));

  // The grid's width or, left open, the caption's; fitted to the texts, at
  // least that and wider where a text needs it.
  const QFontMetrics headerMetrics(horizontalHeader()->font());
  auto width = [&](int column) {
    const QString caption = headerRows > 0 ? Measured(grid.Text(0, column)) : QString();
    int w = grid.ColumnWidth(column) > 0 ? Px(grid.ColumnWidth(column))
                                         : std::max(metrics.horizontalAdvance(caption) + 14, 48);
    if (!fit_ || std::find(keptWidths_.begin(), keptWidths_.end(), column) != keptWidths_.end()) return w;
    // The corner's captions do not wrap: the fixed column is as wide as they are.
    const bool corner = column < headerColumns;
    // A wrapped caption's pieces that break only between their characters
    // ("ハンデ") each fit on a line.
    if (wrapCaptions_ && !corner)
      for (int r = 0; r < headerRows; ++r) {
        const QString caption = Utf8(grid.Text(r, column));
        const int piece = CaptionPieceWidth(caption, headerMetrics);
        if (piece > 0) w = std::max(w, piece + (w - header()->CaptionRoom(w)));
      }
    for (int r = wrapCaptions_ && !corner ? headerRows : 0; r < shownRows; ++r) {
      const std::string& text = grid.Text(r, column);
      if (!text.empty() && !grid.IsLongTextRow(r))
        w = std::max(w, metrics.horizontalAdvance(Measured(text)) + kCellPadding);
    }
    return w;
  };
  std::vector<int> widths(static_cast<size_t>(grid.columns()));
  for (int c = 0; c < grid.columns(); ++c) widths[static_cast<size_t>(c)] = width(c);
  if (headerColumns > 0) verticalHeader()->setFixedWidth(widths[0]);
  for (int c = headerColumns; c < grid.columns(); ++c) setColumnWidth(c - headerColumns, widths[static_cast<size_t>(c)]);

  // The fixed rows: each the grid's height, or a line where it leaves it
  // open; fitted to the texts, at least one line and as high as the longest
  // wrapped caption of the row. A single fixed row of open height keeps the
  // header's own height unless fitted.
  std::vector<int> bands;
  for (int r = 0; r < headerRows; ++r) {
    int h = grid.RowHeight(r) > 0 ? Px(grid.RowHeight(r)) : (headerRows > 1 ? rowHeight : 0);
    if (fit_) {
      h = std::max(h, rowHeight);
      for (int c = headerColumns; c < grid.columns(); ++c) {
        const QString caption = Utf8(grid.Text(r, c));
        if (caption.isEmpty()) continue;
        const int section = widths[static_cast<size_t>(c)];
        const QString lines = wrapCaptions_ ? header()->CaptionLinesIn(caption, section).join(QLatin1Char('\n')) : caption;
        const QRect box = headerMetrics.boundingRect(QRect(0, 0, header()->CaptionRoom(section), 10000), Qt::AlignLeft, lines);
        h = std::max(h, box.height() + 6);
      }
    }
    bands.push_back(h);
  }
  header()->SetBandHeights(bands);
  if (headerRows > 0 && bands[0] > 0) {
    int total = 0;
    for (int h : bands) total += h;
    horizontalHeader()->setFixedHeight(total);
  }
  // The viewport's margins follow the headers' new sizes now, not when the
  // view is next shown or resized.
  const QSize headers = HeaderExtent();
  const QMargins margins = viewportMargins();
  if (margins.left() != headers.width() || margins.top() != headers.height()) updateGeometries();
  FitRowHeight();
}

void GridView::KeepAllRowsInView() {
  allRowsInView_ = true;
  FitRowHeight();
}

void GridView::FitRowHeight() {
  if (!allRowsInView_) return;
  // The room the rows of open height have: the view's less its frame, its
  // fixed rows, a horizontal scroll bar and the rows of a set height.
  const GridModel& grid = model_->grid();
  const QSize content = ContentSize();
  int room = height() - (content.height() - verticalHeader()->length());
  if (content.width() > width()) room -= horizontalScrollBar()->sizeHint().height();
  int open = 0;
  for (int r = model_->headerRows(); r < grid.rows(); ++r) {
    if (grid.RowHeight(r) > 0)
      room -= Px(grid.RowHeight(r));
    else
      ++open;
  }
  if (open == 0) return;
  const int lowest = QFontMetrics(font()).height() + 2;
  const int h = std::clamp(room / open, lowest, RowHeight());
  if (verticalHeader()->defaultSectionSize() != h) verticalHeader()->setDefaultSectionSize(h);
}

void GridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  FitRowHeight();
}

void GridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // The cells the edges cut are drawn up to those edges, shortened there:
  // their pixels moved sideways would stand beside the cells drawn anew. A
  // sideways scroll draws every cell and heading in view anew.
  if (dx != 0) {
    viewport()->update();
    horizontalHeader()->viewport()->update();
  }
}

QSize GridView::HeaderExtent() const {
  // The vertical header's width and the horizontal one's height, as the
  // view gives them room; a fixed size is taken without measuring sections.
  const auto extent = [](const QWidget* w, int minimum, int maximum, const auto& hint) {
    if (w->isHidden()) return 0;
    return minimum == maximum ? minimum : std::min(std::max(minimum, hint()), maximum);
  };
  const QHeaderView* v = verticalHeader();
  const QHeaderView* h = horizontalHeader();
  return {extent(v, v->minimumWidth(), v->maximumWidth(), [v] { return v->sizeHint().width(); }),
          extent(h, h->minimumHeight(), h->maximumHeight(), [h] { return h->sizeHint().height(); })};
}

QSize GridView::ContentSize() const {
  const QSize headers = HeaderExtent();
  const int frame = 2 * frameWidth();
  return {frame + headers.width() + horizontalHeader()->length(), frame + headers.height() + verticalHeader()->length()};
}

int GridView::WidthThroughColumn(int last) const {
  const int section = last - model_->headerColumns();
  const int columns =
      section >= 0 ? horizontalHeader()->sectionPosition(section) + horizontalHeader()->sectionSize(section) : 0;
  return 2 * frameWidth() + HeaderExtent().width() + columns + verticalScrollBar()->sizeHint().width();
}

int GridView::RowHeight() const { return QFontMetrics(font()).height() + 6; }

int GridView::HeightForAllRows(int width) const {
  const GridModel& grid = model_->grid();
  int rows = 0;
  for (int r = model_->headerRows(); r < grid.rows(); ++r)
    rows += grid.RowHeight(r) > 0 ? Px(grid.RowHeight(r)) : RowHeight();
  const QSize content = ContentSize();
  const int fixed = content.height() - verticalHeader()->length();
  return fixed + rows + (content.width() > width ? horizontalScrollBar()->sizeHint().height() : 0);
}

int GridView::ContentHeight(int width) const {
  const QSize content = ContentSize();
  return content.height() + (content.width() > width ? horizontalScrollBar()->sizeHint().height() : 0);
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  // The corner over both headers shows column 0 of the fixed rows in the
  // header style.
  auto* corner = qobject_cast<QAbstractButton*>(watched);
  if (corner && event->type() == QEvent::Paint && model_->cornerData(Qt::DisplayRole).isValid()) {
    QPainter painter(corner);
    const std::vector<QRect> bands = header()->Bands(corner->rect(), model_->headerRows());
    for (size_t r = 0; r < bands.size(); ++r)
      static_cast<GridHeader*>(verticalHeader())->PaintCell(&painter, bands[r], -1, static_cast<int>(r), corner);
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace konshu::gui
