#include "acquisition/parsers.h"

#include <cstddef>
#include <vector>

#include "common/jvrecords.h"

namespace konshu {
namespace {

// The runs of bytes without a name, in layout order.
std::vector<Field> UnnamedRuns(const Layout& layout) {
  std::vector<Field> runs;
  for (const LayoutRow& row : layout.rows()) {
    if (row.name.empty()) runs.push_back(Field{row.pos, row.width * row.count});
  }
  return runs;
}

// Copies every named field by its name and every unnamed run to the unnamed
// run of the same rank, so that the bytes no step reads by name are kept too.
Record CopyInto(const Layout& stored, const Record& parsed) {
  // The same layout both ways: every byte is a named field or an unnamed run,
  // so the stored record is the parsed one as it stands.
  if (&stored == &parsed.layout()) return parsed;
  Record out(stored);
  CopyFieldsByName(parsed, out);
  const std::vector<Field> from = UnnamedRuns(parsed.layout());
  const std::vector<Field> to = UnnamedRuns(stored);
  for (size_t i = 0; i < from.size() && i < to.size(); ++i) out.Set(to[i], parsed.View(from[i]));
  return out;
}

}  // namespace

Record ParseRaceDetail(std::string_view line) { return Record(RaceDetailLayout(), line); }
Record ParseRaceRunner(std::string_view line) { return Record(RaceRunnerLayout(), line); }
Record ParsePayout(std::string_view line) { return Record(PayoutLayout(), line); }
Record ParseHorseMaster(std::string_view line) { return Record(HorseMasterLayout(), line); }
Record ParseJockeyMaster(std::string_view line) { return Record(JockeyMasterDeliveredLayout(), line); }

Record ParseWinPlaceOdds(std::string_view line) { return Record(WinPlaceOddsLayout(), line); }
Record ParseQuinellaOdds(std::string_view line) { return Record(QuinellaOddsLayout(), line); }
Record ParseExactaOdds(std::string_view line) { return Record(ExactaOddsLayout(), line); }
Record ParseTrioOdds(std::string_view line) { return Record(TrioOddsLayout(), line); }
Record ParseTrifectaOdds(std::string_view line) { return Record(TrifectaOddsLayout(), line); }

Record CopyRaceDetailFields(const Record& parsed) { return CopyInto(RaceDetailLayout(), parsed); }
Record CopyRaceRunnerFields(const Record& parsed) { return CopyInto(RaceRunnerLayout(), parsed); }
Record CopyHorseMasterFields(const Record& parsed) { return CopyInto(HorseMasterLayout(), parsed); }
Record CopyJockeyMasterFields(const Record& parsed) { return CopyInto(JockeyMasterLayout(), parsed); }
Record CopyPayoutFields(const Record& parsed) { return CopyInto(PayoutLayout(), parsed); }

}  // namespace konshu
