#pragma once
// What the race-card sheet and the hit record share: the race's day key and
// payout-record check, the day files, and the head lines of a new day file.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/textlines.h"
#include "prediction/ranking.h"  // RightAligned2
#include "prediction/state.h"

namespace konshu {

struct DaySheetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The current race's venue-day key (14 digits) from its identity; throws
// DaySheetError when the identity does not start with 14 ASCII digits or
// lacks its race number.
std::string SheetDayKey(const PredictionsState& state);

// True when the week's results are final and the payout record in hand is
// the current race's own (year, month-day, racecourse and race number).
bool PayoutIsRacesOwn(const PredictionsState& state);

// The racecourse name of the current race from the code table; nullopt
// when the table lacks it.
std::optional<std::string> SheetCourseName(const PredictionsState& state);

// A day file of the run, open for its race's block: the first race of the
// file in the run makes it anew (`isNew`), every later race appends. The file
// is written under its temporary name and put in place at the end of the run
// (StartedFiles). Throws DaySheetError when the file cannot be opened. Closed
// when destroyed; a write or close that fails keeps the old file.
class DayFile {
 public:
  DayFile(PredictionsState& state, const std::filesystem::path& appFolder, std::string_view relative);
  ~DayFile();
  DayFile(const DayFile&) = delete;
  DayFile& operator=(const DayFile&) = delete;
  bool isNew() const { return isNew_; }
  // Writes one whole line and its CR LF; throws DaySheetError when the
  // write fails. Lines wait in memory and go to the file a piece at a time
  // and when the day file is destroyed.
  void Line(std::string_view line);

 private:
  static constexpr size_t kPiece = 8192;
  StartedFiles& started_;
  std::filesystem::path file_;  // the day file's own name
  bool isNew_ = false;
  std::string pending_;
};

// The first two lines of a new sheet or hit record: "DY" and "PL".
std::string DayLine(const PredictionsState& state);
std::string PlaceLine(const PredictionsState& state);

// A new day sheet's first lines, "DY" and "PL"; nothing for an appended one.
void SheetHeadIfNew(DayFile& sheet, const PredictionsState& state);
// A new hit file's first lines: the day head line and the column titles.
void HitFileHeadIfNew(DayFile& hits, const PredictionsState& state, const std::string& columnLine);

// A line of text fields only, each in double quotes.
std::string TextLine(const std::vector<std::string>& values);

// Entry i of a per-race list; the empty text past its end.
const std::string& ListEntry(const std::vector<std::string>& list, int i);

}  // namespace konshu
