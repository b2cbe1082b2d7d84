#pragma once
// The web output of the prediction run, per race: the race page
// (miroz_tandel_yosou/<date>_<course>_r<n>.txt), the day's block text for the
// site's editor (miroz_tandel_wp/<date>-<course>.txt) and the day's
// printable page (miroz_tandel_wp/<date>_<course>_pdf.txt). Each throws when
// the race cannot be written (a race id that is not 16 digits, a file that
// cannot be opened or written); the file is closed on every path.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "prediction/state.h"

namespace konshu {

// Computes the race's web texts into the state, then writes the race's page
// unless this run already wrote it.
void WriteRacePage(PredictionsState& state, const std::filesystem::path& appFolder);
// The race's page in the application folder (a race id that is not 16
// digits has none).
std::vector<std::filesystem::path> RacePageFiles(std::string_view jvRaceId, const CodeTable& codeTable,
                                                 const std::filesystem::path& appFolder);

// Computes the race's web texts into the state and adds the race's block to
// its day's block file (started anew the first time the run writes the day);
// "Finish" follows an appended race 12.
void WriteDayBlocks(PredictionsState& state, const std::filesystem::path& appFolder);

// Adds the race's section to its day's print page with the web texts the
// race page computed (the page is started anew, with its head, the first
// time the run writes the day); the closing part follows race 12.
void WriteDayPrintPage(PredictionsState& state, const std::filesystem::path& appFolder);

// At the end of a run: gives every print page of the run still without its
// closing part that part. Throws when a page cannot be written (after trying
// the others).
void FinishDayPrintPages(PredictionsState& state, const std::filesystem::path& appFolder);

// The run's account of its web files: "web pages: race pages N, block files
// N, print pages N, first race page PATH" (PATH "none" before any page).
std::string WebSummaryLine(const WebRunFiles& files);

}  // namespace konshu
