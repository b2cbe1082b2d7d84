#pragma once
// Checks a grid view cell by cell against its plain grid: texts, back and
// text colours, the fixed row and column shown as headers, set widths.
#include <QColor>
#include <QFontMetrics>
#include <QtTest>
#include <optional>
#include <string>

#include "common/gridmodel.h"
#include "gui/grid_view.h"

namespace konshu::testing {

inline bool SameColour(const QVariant& shown, const std::optional<Rgb>& colour) {
  if (shown.isValid() != colour.has_value()) return false;
  return !colour || shown.value<QColor>() == QColor(colour->r, colour->g, colour->b);
}

// Empty when the view shows the grid; otherwise the first difference.
inline QString GridViewDifference(const gui::GridView& view, const GridModel& grid) {
  const gui::GridTableModel* m = view.gridModel();
  const int hr = m->headerRows();
  const int hc = m->headerColumns();
  if (m->rowCount() + hr != grid.rows() || m->columnCount() + hc != grid.columns()) return QStringLiteral("size");
  for (int r = 0; r < grid.rows(); ++r) {
    for (int c = 0; c < grid.columns(); ++c) {
      auto role = [&](int which) {
        if (r < hr && c < hc) return m->cornerCell(r, which);
        if (r < hr) return m->headerCell(Qt::Horizontal, r, c - hc, which);
        if (c < hc) return m->headerData(r - hr, Qt::Vertical, which);
        return m->data(m->index(r - hr, c - hc), which);
      };
      const QString where = QStringLiteral("(%1, %2) ").arg(r).arg(c);
      const std::string& text = grid.Text(r, c);
      if (role(Qt::DisplayRole).toString() != QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
        return where + QStringLiteral("text ") + role(Qt::DisplayRole).toString();
      if (!SameColour(role(Qt::BackgroundRole), grid.Back(r, c))) return where + QStringLiteral("back colour");
      // The grid's text colour, or the one that reads on its back colour.
      const std::optional<Rgb> back = grid.Back(r, c);
      const std::optional<Rgb> fore = grid.Fore(r, c) ? grid.Fore(r, c) : back ? std::optional(ContrastText(*back)) : std::nullopt;
      if (!SameColour(role(Qt::ForegroundRole), fore)) return where + QStringLiteral("text colour");
    }
  }
  // A set width is the column's least: a fitted view widens it to its texts.
  for (int c = hc; c < grid.columns(); ++c)
    if (grid.ColumnWidth(c) > 0 && view.columnWidth(c - hc) < grid.ColumnWidth(c) / 15)
      return QStringLiteral("width of column %1").arg(c);
  return {};
}

// Empty when every shown cell's text, trailing blanks (of either width)
// aside, fits its column; otherwise the first cell that is cut. The
// captions of the fixed rows count only with `captions` (a view that keeps
// them on one line), those of the corner always (they never wrap). The
// cells of long-text rows, which may be cut short, do not count.
inline QString CutCell(const gui::GridView& view, const GridModel& grid, bool captions) {
  const gui::GridTableModel* m = view.gridModel();
  const int hr = m->headerRows();
  const int hc = m->headerColumns();
  const QFontMetrics metrics(view.font());
  for (int r = 0; r < hr + m->rowCount(); ++r) {
    if (grid.IsLongTextRow(r)) continue;
    for (int c = 0; c < grid.columns(); ++c) {
      if (r < hr && !captions && c >= hc) continue;
      QString text = QString::fromStdString(grid.Text(r, c));
      while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
      const int width = c < hc ? view.verticalHeader()->width() : view.columnWidth(c - hc);
      if (metrics.horizontalAdvance(text) + 6 > width)
        return QStringLiteral("(%1, %2) %3 in %4 px").arg(r).arg(c).arg(text).arg(width);
    }
  }
  return {};
}

}  // namespace konshu::testing
