#pragma once
// The horse history window Kakoso: every run of one horse from its
// extended-structure file, newest first, one column per run and one row per
// field, as a plain grid.
#include <string>
#include <string_view>

#include "common/gridmodel.h"

namespace konshu {

inline constexpr int kHistoryRows = 312;  // rows 0..311
extern const char* const kHistoryCaption;
extern const char* const kHistoryCloseCaption;

// The designed grid: 312 rows, 2 columns, row 0 and column 0 fixed, empty.
GridModel DesignedHistoryGrid();

// Fills the grid from the file named by the last 16 characters of the
// clicked cell's text: UMAGOTOEXTHISWEEKN\<pedigree number>EX.dat below the
// application folder, read with the code table JRACODE\CodeTable.csv. An empty
// text leaves the designed grid; a text that names no such file gives the
// caption column alone.
GridModel LoadHorseHistory(std::string_view selectedHorseCell);

// The number form of a single value: floor(v x 10000) / 10000 in single
// precision, up to 7 significant digits; empty when not finite.
std::string HistoryNumberText(float v);

// The window's life: one instance, loaded at the first request after being
// closed, only raised while it is open.
class HorseHistoryWindowState {
 public:
  // OpenHorseHistory: true when the window must be (re)loaded with `grid`.
  bool Open(std::string_view cellText);
  void Close() { loaded_ = false; }
  bool loaded() const { return loaded_; }
  const GridModel& grid() const { return grid_; }
  const std::string& selectedHorseCell() const { return selected_; }

 private:
  bool loaded_ = false;
  std::string selected_;
  GridModel grid_ = DesignedHistoryGrid();
};

}  // namespace konshu
