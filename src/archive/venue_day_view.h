#pragma once
// The right-hand side of the past-results window KakoSeisekiWKT as plain
// data: the four grids and the explanation of the tab control SSTab1, and
// the twelve race tabs of SSTab2, each with its description Text2, runner
// grid RACEFG and hit grid TKFG. A click on a List1 entry fills them from
// the venue-day's files in TEKICHU; nothing is written.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/past_results.h"
#include "common/gridmodel.h"
#include "common/notes.h"

namespace konshu {

// ---- The window's design ------------------------------------------------------

// A control's place in twips (on its window, or on its tab).
struct TwipPlace {
  int left = 0, top = 0, width = 0, height = 0;
};

inline constexpr std::string_view kPastResultsWindowName = "KakoSeisekiWKT";
inline constexpr int kPastResultsWidth = 12855;  // outer size, twips
inline constexpr int kPastResultsHeight = 12375;
inline constexpr TwipPlace kList1Place{360, 120, 3135, 11760};
inline constexpr TwipPlace kSSTab1Place{3600, 120, 9135, 12015};
// SSTab1's four tabs; the fourth is selected when the window opens.
inline constexpr std::array<std::string_view, 4> kSSTab1Captions{"的中状況", "的中率・回収率", "レース詳細",
                                                                 "単複的中状況"};
inline constexpr int kSSTab1StartTab = 3;
// On their tabs of SSTab1.
inline constexpr TwipPlace kKakoSeiPlace{240, 660, 7815, 11535};
inline constexpr TwipPlace kTekiKaiPlace{360, 900, 7575, 5775};
inline constexpr TwipPlace kText1Place{360, 7260, 7455, 4335};
inline constexpr TwipPlace kTanFukuPlace{120, 480, 8895, 9015};
inline constexpr TwipPlace kTFTekiKaiPlace{120, 9600, 8895, 2055};
inline constexpr TwipPlace kSSTab2Place{240, 780, 7815, 11295};
// On each tab of SSTab2; the twelfth tab is selected when the window opens.
inline constexpr TwipPlace kText2Place{240, 1320, 6615, 1455};
inline constexpr TwipPlace kRaceGridPlace{240, 2880, 6615, 5055};
inline constexpr TwipPlace kHitGridPlace{240, 8160, 6615, 2175};
inline constexpr int kRaceTabs = 12;
inline constexpr int kSSTab2StartTab = 11;
// "1　R" ... "12　R" (an ideographic blank between number and R).
std::string RaceTabCaption(int tab);

// ---- Colours ------------------------------------------------------------------

// The colours the venue-day grids give their cells.
namespace cell {
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightYellow{255, 255, 0};
inline constexpr Rgb kLightCyan{0, 255, 255};
inline constexpr Rgb kLightRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 128};
inline constexpr Rgb kLightGreen{0, 255, 0};
inline constexpr Rgb kLightBlue{0, 0, 255};
inline constexpr Rgb kLightMagenta{255, 0, 255};
}  // namespace cell

// The explanation that Text1 shows from the first click on.
extern const std::string_view kRatesExplanation;

// ---- The data ------------------------------------------------------------------

// One tab of SSTab2: race tab + 1.
struct RaceTab {
  std::string text2 = "Text2";  // the race's description
  GridModel runners;            // RACEFG: 19 x 14, one fixed row and column
  GridModel hits;               // TKFG: 8 x 4, one fixed row and column
};

struct VenueDayView {
  GridModel kakoSei;    // KakoSeiFG: 50 x 8, fixed 2 rows, 1 column
  GridModel tekiKai;    // TekiKaiFG: 9 x 7, fixed 2, 1
  GridModel tanFuku;    // TanFukuFG: 38 x 12, fixed 2, 1
  GridModel tfTekiKai;  // TFTekiKaiFG: 7 x 12, fixed 1, 1
  std::string text1 = "Text1";
  std::array<RaceTab, kRaceTabs> races;
  // The venue-day's files that are there but could not be read whole, as
  // "TEKICHU/<file>（reason）": their parts stay empty.
  std::vector<std::string> unreadFiles;
};

// The side as the window opens: the grids at their designed sizes, empty.
VenueDayView StartVenueDayView();

// The click on a List1 entry: the hit summary, the group rates, the
// explanation, the plan hits and the kind rates of the entry's venue-day,
// then its race tabs (ShowVenueDayRaces). Files are those of TEKICHU under
// `appFolder`; a missing file leaves its part empty, and so does one that
// cannot be read whole, which is named in `view.unreadFiles`.
void ShowVenueDayResults(VenueDayView& view, const std::filesystem::path& appFolder, std::string_view entry);

// What the window tells after a click: the files it could not read whole
// ("（読めないファイル 1件: …）"); none when it read all that were there.
ClosingText VenueDayProblems(const VenueDayView& view);

// The twelve race tabs from the venue-day's results hit record; the record
// that cannot be read whole is added to `unread`.
void ShowVenueDayRaces(std::array<RaceTab, kRaceTabs>& tabs, const std::filesystem::path& appFolder,
                       std::string_view entry, std::vector<std::string>& unread);

}  // namespace konshu
