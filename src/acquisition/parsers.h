#pragma once
// Cutting JV-Data record lines into their fields, and the copies of a parsed
// record into the fixed-length form the week's files store.
//
// A parser takes one record line as JV-Link delivered it (CP932 bytes) and
// gives the record over its delivered layout. It looks at neither the record
// type nor the data kind: a short line reads as blank fields past its end,
// and bytes past the layout's size are ignored. Parsing never fails.
#include <string_view>

#include "common/layout.h"

namespace konshu {

Record ParseRaceDetail(std::string_view line);   // RA
Record ParseRaceRunner(std::string_view line);   // SE
Record ParsePayout(std::string_view line);       // HR
Record ParseHorseMaster(std::string_view line);  // UM
Record ParseJockeyMaster(std::string_view line);  // KS, delivered layout

Record ParseWinPlaceOdds(std::string_view line);  // O1
// Nothing calls the O2 to O6 parsers: the odds tables cut the race key and
// each entry straight from the line with the same layouts, since a whole
// parsed copy of a trifecta record (83 KB) per line would only be thrown
// away. They stay as the one parser of each odds record.
Record ParseQuinellaOdds(std::string_view line);  // O2
Record ParseExactaOdds(std::string_view line);    // O4
Record ParseTrioOdds(std::string_view line);      // O5
Record ParseTrifectaOdds(std::string_view line);  // O6

// Each copy fills the stored form from a parsed record field by field, in
// layout order: the value left-aligned, blank-filled, cut at the stored
// width. RA, SE, UM and HR come out as the delivered bytes; KS keeps the
// leftmost nine of the ten characters of each of its twelve prize totals
// and is 12 bytes shorter.
Record CopyRaceDetailFields(const Record& parsed);
Record CopyRaceRunnerFields(const Record& parsed);
Record CopyHorseMasterFields(const Record& parsed);
Record CopyJockeyMasterFields(const Record& parsed);
Record CopyPayoutFields(const Record& parsed);

}  // namespace konshu
