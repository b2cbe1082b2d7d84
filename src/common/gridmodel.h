#pragma once
// A grid of text cells as a window shows it, without any window: cell texts
// (UTF-8), optional back and fore colours per cell, column widths and row
// heights in twips, and the fixed rows and columns at the top and left that
// stay in place when the grid scrolls. The windows render it as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace konshu {

// A colour as red, green and blue.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The text colour that reads best on `back`: black or white, whichever has
// the higher contrast with it (relative luminance of the sRGB colour).
Rgb ContrastText(Rgb back);

class GridModel {
 public:
  GridModel() = default;
  GridModel(int rows, int columns) { Resize(rows, columns); }

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // New rows or columns are empty; cells outside the new size are dropped.
  void Resize(int rows, int columns) {
    if (rows < 0) rows = 0;
    if (columns < 0) columns = 0;
    if (columns != columns_) {
      Reshape(texts_, rows_, columns_, rows, columns, std::string());
      if (!back_.empty()) Reshape(back_, rows_, columns_, rows, columns, std::optional<Rgb>());
      if (!fore_.empty()) Reshape(fore_, rows_, columns_, rows, columns, std::optional<Rgb>());
    } else {
      const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
      texts_.resize(n);
      if (!back_.empty()) back_.resize(n);
      if (!fore_.empty()) fore_.resize(n);
    }
    rows_ = rows;
    columns_ = columns;
    columnWidths_.resize(static_cast<size_t>(columns), 0);
    rowHeights_.resize(static_cast<size_t>(rows), 0);
    if (!longRows_.empty()) longRows_.resize(static_cast<size_t>(rows), false);
    if (fixedRows_ > rows_) fixedRows_ = rows_;
    if (fixedColumns_ > columns_) fixedColumns_ = columns_;
  }
  void SetRows(int rows) { Resize(rows, columns_); }

  // Cells outside the grid read as empty and ignore writes.
  const std::string& Text(int row, int column) const {
    static const std::string kEmpty;
    return Inside(row, column) ? texts_[Index(row, column)] : kEmpty;
  }
  void SetText(int row, int column, std::string text) {
    if (Inside(row, column)) texts_[Index(row, column)] = std::move(text);
  }

  // nullopt: the grid's own colour (fixed-cell style for fixed cells).
  std::optional<Rgb> Back(int row, int column) const { return Colour(back_, row, column); }
  void SetBack(int row, int column, Rgb colour) { SetColour(back_, row, column, colour); }
  std::optional<Rgb> Fore(int row, int column) const { return Colour(fore_, row, column); }
  void SetFore(int row, int column, Rgb colour) { SetColour(fore_, row, column, colour); }
  // Back to the grid's own colour.
  void ResetBack(int row, int column) { ResetColour(back_, row, column); }
  void ResetFore(int row, int column) { ResetColour(fore_, row, column); }

  // Twips; 0 leaves the width or height to the window.
  int ColumnWidth(int column) const {
    return column >= 0 && column < columns_ ? columnWidths_[static_cast<size_t>(column)] : 0;
  }
  void SetColumnWidth(int column, int twips) {
    if (column >= 0 && column < columns_) columnWidths_[static_cast<size_t>(column)] = twips;
  }
  int RowHeight(int row) const { return row >= 0 && row < rows_ ? rowHeights_[static_cast<size_t>(row)] : 0; }
  void SetRowHeight(int row, int twips) {
    if (row >= 0 && row < rows_) rowHeights_[static_cast<size_t>(row)] = twips;
  }

  // A row of long texts: a window that fits its columns to their texts
  // neither widens a column for the cells of such a row nor shows them
  // whole in place; it shortens a cell longer than its column and shows
  // the whole text in the cell's tooltip. Kept when the grid is resized.
  bool IsLongTextRow(int row) const {
    return row >= 0 && static_cast<size_t>(row) < longRows_.size() && longRows_[static_cast<size_t>(row)];
  }
  void SetLongTextRow(int row, bool longTexts = true) {
    if (row < 0 || row >= rows_) return;
    if (longRows_.empty()) longRows_.resize(static_cast<size_t>(rows_), false);
    longRows_[static_cast<size_t>(row)] = longTexts;
  }

  // The last row with any text in any cell; -1 when every cell is empty.
  int LastRowWithText() const {
    for (int r = rows_ - 1; r >= 0; --r)
      for (int c = 0; c < columns_; ++c)
        if (!texts_[Index(r, c)].empty()) return r;
    return -1;
  }

  int fixedRows() const { return fixedRows_; }
  int fixedColumns() const { return fixedColumns_; }
  void SetFixed(int rows, int columns) {
    fixedRows_ = rows < 0 ? 0 : rows > rows_ ? rows_ : rows;
    fixedColumns_ = columns < 0 ? 0 : columns > columns_ ? columns_ : columns;
  }
  bool IsFixed(int row, int column) const { return row < fixedRows_ || column < fixedColumns_; }

  // Where a window places the texts of a column's cells (left and centred
  // in height unless set). Set per column; kept when the grid is resized.
  enum class Align : uint8_t { Left, Right, LeftTop };
  Align ColumnAlign(int column) const {
    return column >= 0 && column < columns_ && static_cast<size_t>(column) < aligns_.size()
               ? aligns_[static_cast<size_t>(column)]
               : Align::Left;
  }
  void SetColumnAlign(int column, Align align) {
    if (column < 0 || column >= columns_) return;
    if (aligns_.size() <= static_cast<size_t>(column)) aligns_.resize(static_cast<size_t>(column) + 1, Align::Left);
    aligns_[static_cast<size_t>(column)] = align;
  }

 private:
  bool Inside(int row, int column) const { return row >= 0 && row < rows_ && column >= 0 && column < columns_; }
  size_t Index(int row, int column) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }
  std::optional<Rgb> Colour(const std::vector<std::optional<Rgb>>& v, int row, int column) const {
    return Inside(row, column) && !v.empty() ? v[Index(row, column)] : std::nullopt;
  }
  // Colour tables are made on the first colour set, so a plain grid carries none.
  void SetColour(std::vector<std::optional<Rgb>>& v, int row, int column, Rgb colour) {
    if (!Inside(row, column)) return;
    if (v.empty()) v.resize(texts_.size());
    v[Index(row, column)] = colour;
  }
  void ResetColour(std::vector<std::optional<Rgb>>& v, int row, int column) {
    if (Inside(row, column) && !v.empty()) v[Index(row, column)] = std::nullopt;
  }
  template <typename T>
  static void Reshape(std::vector<T>& v, int oldRows, int oldColumns, int rows, int columns, T blank) {
    std::vector<T> out(static_cast<size_t>(rows) * static_cast<size_t>(columns), blank);
    for (int r = 0; r < rows && r < oldRows; ++r)
      for (int c = 0; c < columns && c < oldColumns; ++c)
        out[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
            std::move(v[static_cast<size_t>(r) * static_cast<size_t>(oldColumns) + static_cast<size_t>(c)]);
    v = std::move(out);
  }

  int rows_ = 0;
  int columns_ = 0;
  int fixedRows_ = 0;
  int fixedColumns_ = 0;
  std::vector<std::string> texts_;
  std::vector<std::optional<Rgb>> back_;
  std::vector<std::optional<Rgb>> fore_;
  std::vector<int> columnWidths_;
  std::vector<int> rowHeights_;
  std::vector<Align> aligns_;
  std::vector<bool> longRows_;  // empty while no row is marked
};

}  // namespace konshu
