#pragma once
// The JV-Data records the program takes from JV-Link, one layout table each.
// Field names leave out the record prefix: "RecordType", "DataKind",
// "CreatedDate.Year", "RaceId.Year", "MainPrize[3]", "CornerPassing[2].Order".
// Runs of bytes no step reads by name are rows with an empty name.
//
// RA, SE, HR and UM are stored byte for byte as delivered, so one layout
// serves both forms. KS is delivered with ten-byte prize totals and stored
// with nine-byte ones: it has a delivered and a stored layout.
#include <string>
#include <string_view>
#include <vector>

#include "common/layout.h"

namespace konshu {

// Record sizes in bytes, CR LF included.
inline constexpr int kRaceDetailSize = 1272;            // RA
inline constexpr int kRaceRunnerSize = 555;             // SE
inline constexpr int kPayoutSize = 719;                 // HR
inline constexpr int kHorseMasterSize = 1609;           // UM
inline constexpr int kJockeyMasterDeliveredSize = 4173;  // KS as delivered
inline constexpr int kJockeyMasterSize = 4161;          // KS as stored
inline constexpr int kWinPlaceOddsSize = 962;           // O1
inline constexpr int kQuinellaOddsSize = 2042;          // O2
inline constexpr int kExactaOddsSize = 4031;            // O4
inline constexpr int kTrioOddsSize = 12293;             // O5
inline constexpr int kTrifectaOddsSize = 83285;         // O6

// Race and master records (delivered form == stored form unless noted).
const Layout& RaceDetailLayout();           // "RaceDetailRecord", RA
const Layout& RaceRunnerLayout();           // "RaceRunnerRecord", SE
const Layout& PayoutLayout();               // "PayoutRecord", HR
const Layout& HorseMasterLayout();          // "HorseMasterRecord", UM
const Layout& JockeyMasterDeliveredLayout();  // KS as JV-Link delivers it
const Layout& JockeyMasterLayout();         // "JockeyMasterRecord", KS as stored

// Odds records, kept as delivered.
const Layout& WinPlaceOddsLayout();   // "WinPlaceOddsRecord", O1
const Layout& QuinellaOddsLayout();   // "QuinellaOddsRecord", O2
const Layout& ExactaOddsLayout();     // "ExactaOddsRecord", O4
const Layout& TrioOddsLayout();       // "TrioOddsRecord", O5
const Layout& TrifectaOddsLayout();   // "TrifectaOddsRecord", O6

// The delivered layout of a record type ("RA", "SE", "HR", "UM", "KS",
// "O1", "O2", "O4", "O5", "O6"); nullptr for any other type.
const Layout* LayoutForRecordType(std::string_view twoLetters);

// The RaceKey (year, month-day, racecourse, race number) and the JvRaceId
// (all six parts, 16 characters) of a record with a "RaceId" group (RA, SE,
// HR, the extended-structure record), as its bytes stand.
std::string RaceKeyOf(const Record& r);
std::string JvRaceIdOf(const Record& r);

// Whether the week's results are final, from the data kinds of the sorted
// race records in file order: the last record that is not a cancellation
// (data kind "9", which the data service delivers after the results and
// which sorts last) has data kind "7".
bool ResultsAreFinal(const std::vector<std::string>& dataKindsInFileOrder);

}  // namespace konshu
