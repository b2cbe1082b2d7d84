#pragma once
// The per-race CSV exports of the two best-ranked horses: the win/place
// sheets (one line per race in a venue-day file, TANFUKU for rank 1 and
// TANFUKU2 for rank 2) and the ticket files (TANSHO win tickets, which the
// run writes; FUKUSHO place tickets, which it does not), and the per-race
// speed file SOKUDO\<JvRaceId>.csv, which the run does not write either.
#include <filesystem>
#include <string_view>
#include <vector>

#include "prediction/state.h"

namespace konshu {

// The horse line of the horse ranked 1 (2) in
// TANFUKU\<VenueDayKey>tnfk.csv (TANFUKU2\...tnfk2.csv), or tnfkRCM.csv
// (tnfkRCM2.csv) with final results, whose lines carry the horse's
// popularity, arrival and its win and place payouts. A venue-day's file
// starts anew the first time the run writes it, with its title and column
// lines. Throws when the race's identity names no file or the file cannot
// be written.
void WriteWinPlaceSheet(PredictionsState& state, const std::filesystem::path& appFolder);
void WriteWinPlaceSheet2(PredictionsState& state, const std::filesystem::path& appFolder);

// TANSHO\<yymmdd><course><race no>R.csv (FUKUSHO\... for place tickets):
// the ticket lines of the horses ranked 1 and 2, in that order. A race is
// written once per run (a call with the last key writes nothing). Throws
// when the race key names no file or the file cannot be written.
void WriteTanshoTickets(PredictionsState& state, const std::filesystem::path& appFolder);
// The race's win ticket file in the application folder (a race id that is
// not 16 digits has none).
std::vector<std::filesystem::path> TanshoTicketFiles(std::string_view jvRaceId, const CodeTable& codeTable,
                                                     const std::filesystem::path& appFolder);
// Nothing calls the place tickets: they are an operation of the predictions
// window that its run does not use (the run's writers write win tickets
// only), so FUKUSHO stays empty. Kept, with its tests, for that window.
void WriteFukushoTickets(PredictionsState& state, const std::filesystem::path& appFolder);

// SOKUDO\<JvRaceId>.csv: the race id, then per horse its speed (index x
// 100) and rank, one line. Written once per race per run. Nothing calls it:
// like the place tickets it is a window operation the run does not use; the
// run's speed output is the external index SOKUDO\HR<yyyymmdd>.csv.
void WriteSokudoRaceCsv(PredictionsState& state, const std::filesystem::path& appFolder);

}  // namespace konshu
