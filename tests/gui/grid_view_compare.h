#pragma once
// Checks a grid view cell by cell against its plain grid: texts, back and
// text colours, the fixed row and column shown as headers, set widths.
#include <QColor>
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
        if (r < hr && c < hc) return m->cornerData(which);
        if (r < hr) return m->headerData(c - hc, Qt::Horizontal, which);
        if (c < hc) return m->headerData(r - hr, Qt::Vertical, which);
        return m->data(m->index(r - hr, c - hc), which);
      };
      const QString where = QStringLiteral("(%1, %2) ").arg(r).arg(c);
      const std::string& text = grid.Text(r, c);
      if (role(Qt::DisplayRole).toString() != QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
        return where + QStringLiteral("text ") + role(Qt::DisplayRole).toString();
      if (!SameColour(role(Qt::BackgroundRole), grid.Back(r, c))) return where + QStringLiteral("back colour");
      if (!SameColour(role(Qt::ForegroundRole), grid.Fore(r, c))) return where + QStringLiteral("text colour");
    }
  }
  for (int c = hc; c < grid.columns(); ++c)
    if (grid.ColumnWidth(c) > 0 && view.columnWidth(c - hc) != grid.ColumnWidth(c) / 15)
      return QStringLiteral("width of column %1").arg(c);
  return {};
}

}  // namespace konshu::testing
