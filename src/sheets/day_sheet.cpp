/*
 * Shared helpers for the per-day files the sheet writers append to. They derive the venue-day key
 * and racecourse name from the current race's identity. DayFile opens a file through the run's
 * started files, collects lines in a buffer and appends them in pieces, flushing the rest when
 * destroyed. The head helpers write their opening lines only when the file was new in this run, so
 * a file reopened for a later race gets no second head.
 */
#include "sheets/day_sheet.h"

#include <algorithm>

#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "prediction/venue_day_tables.h"

namespace konshu {
namespace {

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string PlainNumber(std::string_view digits) { return WholeText(WholeNumber(digits).value_or(0)); }

}  // namespace

std::string SheetDayKey(const PredictionsState& state) {
  const std::string& id = state.CurrentRaceId();
  // The key is the identity's first 14 characters, which must all be digits, and the identity must
  // have at least 16.
  if (id.size() < 16 || !AllDigits(std::string_view(id).substr(0, 14)))
    throw DaySheetError("the race's identity is not a venue-day key: \"" + id + "\"");
  return id.substr(0, 14);
}

bool PayoutIsRacesOwn(const PredictionsState& state) {
  if (state.ResultsFinal != 1) return false;
  const std::string& id = state.CurrentRaceId();
  if (id.size() < 16) return false;
  // It compares the payout record's race key with the identity's characters 0-9 followed by 14-15,
  // leaving out characters 10-13.
  return RaceKeyOf(state.HrRecordBuf) == id.substr(0, 10) + id.substr(14, 2);
}

std::optional<std::string> SheetCourseName(const PredictionsState& state) {
  const std::string& id = state.CurrentRaceId();
  // Characters 8-9 are looked up in table "2001"; an identity shorter than 10 looks up an empty
  // code.
  return LookupCode(state.codeTable, "2001", id.size() >= 10 ? id.substr(8, 2) : std::string(), 4);
}

DayFile::DayFile(PredictionsState& state, const std::filesystem::path& appFolder, std::string_view relative)
    : started_(state.startedFiles), file_(ResolveInFolder(appFolder, relative)) {
  const std::optional<bool> isNew = started_.Open(file_);
  // No value means the open failed, otherwise the value says whether the file is new.
  if (!isNew) throw FileWriteError("cannot open", file_, started_.Result(file_).error());
  isNew_ = *isNew;
}

DayFile::~DayFile() {
  // A failure keeps the old file and is named when the run commits.
  if (!pending_.empty()) (void)started_.Append(file_, pending_);
}

void DayFile::Line(std::string_view line) {
  pending_ += line;
  pending_ += "\r\n";
  // Lines collect until the buffer reaches kPiece bytes. The buffer is cleared before the check,
  // so a failed piece is not retried.
  if (pending_.size() < kPiece) return;
  const WriteResult written = started_.Append(file_, pending_);
  pending_.clear();
  if (!written) throw FileWriteError("cannot write", file_, started_.Result(file_).error());
}

std::string DayLine(const PredictionsState& state) {
  // The first eight characters of the key are the date, as in DayHeadLine's year, month and day.
  return QuotedLine({{"DY"}, {"1"}, {SheetDayKey(state).substr(0, 8)}});
}

std::string PlaceLine(const PredictionsState& state) {
  const std::string key = SheetDayKey(state);
  const std::optional<std::string> course = SheetCourseName(state);
  // The meeting and its day print without leading zeros, and a missing racecourse gives an empty
  // number field.
  return QuotedLine({{"PL"},
                     {"1"},
                     {PlainNumber(std::string_view(key).substr(10, 2))},
                     course ? LineField::Text(*course) : LineField::Number(""),
                     {PlainNumber(std::string_view(key).substr(12, 2))},
                     {"11"}});
}

void SheetHeadIfNew(DayFile& sheet, const PredictionsState& state) {
  if (!sheet.isNew()) return;
  sheet.Line(DayLine(state));
  sheet.Line(PlaceLine(state));
}

void HitFileHeadIfNew(DayFile& hits, const PredictionsState& state, const std::string& columnLine) {
  if (!hits.isNew()) return;
  hits.Line(DayHeadLine(state.CurrentRaceId(), SheetCourseName(state)));
  hits.Line(columnLine);
}

std::string TextLine(const std::vector<std::string>& values) {
  std::vector<LineField> fields;
  fields.reserve(values.size());
  // Every value is quoted as a text field.
  for (const std::string& v : values) fields.push_back(LineField::Text(v));
  return QuotedLine(fields);
}

const std::string& ListEntry(const std::vector<std::string>& list, int i) {
  static const std::string kEmpty;
  // An index out of range gives a static empty string, so the returned reference stays valid.
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : kEmpty;
}

}  // namespace konshu
