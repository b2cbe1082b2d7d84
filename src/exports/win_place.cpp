/*
 * Writes the per-race exports built on the first and second predicted ranks. The two win/place
 * sheets share WriteWinPlace and differ only by a WinPlaceKind; the win and place ticket files
 * share WriteTickets. The SOKUDO race csv holds speeds scaled by 100. The ticket and csv writers
 * keep the last key written in the state, return at once for a repeated race, and replace their
 * file whole. TanshoTicketFiles rebuilds a ticket path from a race id alone.
 */
#include "exports/win_place.h"

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "common/replacefile.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "common/weekfiles.h"
#include "exports/external_index.h"
#include "prediction/bets.h"
#include "prediction/ranking.h"
#include "sheets/day_sheet.h"

namespace konshu {
namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp932(utf8); }

// What tells the two win/place sheets apart.
struct WinPlaceKind {
  // The predicted rank whose horses the sheet lists.
  int rank;
  const char* folder;
  const char* predictionSuffix;
  const char* resultsSuffix;
  const char* title;  // UTF-8
  // The state fields that hold this sheet's payouts, so the two sheets keep separate values.
  std::string PredictionsState::*winPay;
  std::string PredictionsState::*placePay;
};

const WinPlaceKind kFirst{1, "TANFUKU", "tnfk.csv", "tnfkRCM.csv", "単勝・複勝 数量化1位 ",
                          &PredictionsState::TanshoPay1, &PredictionsState::FukushoPay1};
const WinPlaceKind kSecond{2, "TANFUKU2", "tnfk2.csv", "tnfkRCM2.csv", "単勝・複勝 数量化2位 ",
                           &PredictionsState::TanshoPay2, &PredictionsState::FukushoPay2};

// The raw payout of the entry of `kind` (slots 0..slots-1) whose horse is h;
// empty when none.
std::string PayoutOfHorse(const Record& payout, const char* kind, int slots, int h) {
  std::string value;
  // Every slot is scanned and the last match wins; the Haito text is returned raw, not formatted.
  for (int s = 0; s < slots; ++s)
    if (WholeNumber(payout.View(PayoutLayout().At(kind, s, "Umaban"))) == h)
      value = payout.Get(PayoutLayout().At(kind, s, "Haito"));
  return value;
}

std::string TitleLine(const PredictionsState& state, const WinPlaceKind& kind) {
  const std::string id = state.CurrentRaceId();
  const std::optional<std::string> course = SheetCourseName(state);
  // Digits 10-11 and 12-13 of the id are read as numbers, so "03" shows as 3 and a non-number
  // shows as 0.
  return TextLine({Cp(kind.title) + id.substr(0, 4) + Cp("年") + id.substr(4, 2) + Cp("月") + id.substr(6, 2) +
                   Cp("日 第") + WholeText(WholeNumber(id.substr(10, 2)).value_or(0)) + Cp("回 ") +
                   course.value_or("") + Cp(" 第") + WholeText(WholeNumber(id.substr(12, 2)).value_or(0)) + Cp("日")});
}

std::string ColumnLine(bool final) {
  std::vector<std::string> t = {"発走時刻", "R番号", "枠番", "馬番"};
  // With final results, popularity and arrival follow the horse number, as in HorseLine.
  if (final) t.insert(t.end(), {"人気", "入線"});
  t.insert(t.end(), {"馬名", "単勝配当", "複勝配当", "騎手名", "調教師名"});
  for (std::string& s : t) s = Cp(s);
  return TextLine(t);
}

std::string HorseLine(const PredictionsState& state, const WinPlaceKind& kind, int h, bool final) {
  const size_t i = static_cast<size_t>(h);
  // at() throws when CurrentRace lies outside RaceInfo.
  const RaceInfoRow& info = state.RaceInfo.at(static_cast<size_t>(state.CurrentRace));
  std::vector<std::string> f = {info[kInfoStartTime], Cp("第") + info[kInfoRaceNo] + "R",
                                ListEntry(state.HorseFrameNo, h), RightAligned2(h)};
  if (final) f.insert(f.end(), {state.HorsePopularity[i], state.HorseArrival[i]});
  // Cp932Left limits the name to 9, the jockey to 4, and the trainer to 4 with final results or 3
  // without.
  f.push_back(Cp932Left(ListEntry(state.HorseName, h), 9));
  // Payout columns stay empty for predictions.
  f.push_back(final ? state.*kind.winPay : "");
  f.push_back(final ? state.*kind.placePay : "");
  f.push_back(Cp932Left(ListEntry(state.HorseJockey, h), 4));
  f.push_back(Cp932Left(ListEntry(state.HorseTrainer, h), final ? 4 : 3));
  // The fields from here on have no column title.
  f.push_back(ListEntry(state.HorseSex, h));
  f.push_back(RightAligned2(WholeNumber(ListEntry(state.HorseAge, h)).value_or(0)) + Cp("歳"));
  for (int c = kInfoRaceTitle; c <= kInfoSurface; ++c) f.push_back(info[static_cast<size_t>(c)]);
  f.push_back(info[kInfoDistance] + Cp("ｍ"));
  return TextLine(f);
}

void WriteWinPlace(PredictionsState& state, const std::filesystem::path& appFolder, const WinPlaceKind& kind) {
  const std::string key = SheetDayKey(state);
  const bool final = state.ResultsFinal == 1;
  DayFile sheet(state, appFolder, std::string(kind.folder) + "/" + key + (final ? kind.resultsSuffix : kind.predictionSuffix));
  // The title and column lines are written only into a day file that is new.
  if (sheet.isNew()) {
    sheet.Line(TitleLine(state, kind));
    sheet.Line(ColumnLine(final));
  }
  // Throws before any horse line when there are more than kMaxHorseNumber horses.
  if (state.HorseCount > kMaxHorseNumber) throw DaySheetError("more than 18 horses");
  if (final) {
    // Never another race's values: both start empty and are filled only
    // from the race's own payout record.
    (state.*kind.winPay).clear();
    (state.*kind.placePay).clear();
  }
  for (int h = 1; h <= state.HorseCount; ++h) {
    // Only horses whose predicted rank equals the kind's rank are listed; a rank that is no number
    // matches none.
    if (WholeNumber(state.PredictedRank[static_cast<size_t>(h)]) != kind.rank) continue;
    if (final) {
      const auto& payouts = state.winPlacePayouts;
      // Found by race key; when the race has no entry, both payouts stay empty.
      const auto found = payouts.find(state.CurrentRaceKey());
      if (found != payouts.end()) {
        const Record payout(PayoutLayout(), found->second);
        // Win is searched over 3 slots and place over 5.
        state.*kind.winPay = PayoutOfHorse(payout, "Tansho", 3, h);
        state.*kind.placePay = PayoutOfHorse(payout, "Fukusho", 5, h);
      }
    }
    sheet.Line(HorseLine(state, kind, h, final));
  }
}

// The ticket file of the race of `key` in `folder`. The name is the
// program's own: only the folder is looked up, so a new race's file costs no
// listing of the files the week already has.
std::filesystem::path TicketFile(const std::filesystem::path& appFolder, const char* folder, const std::string& key,
                                 const std::optional<std::string>& courseName) {
  return ResolveInFolder(appFolder, folder) / TicketFileName(key, courseName);
}

// A ticket file of the race: the lines of the horses ranked 1 and 2.
void WriteTickets(PredictionsState& state, const std::filesystem::path& appFolder, std::string& lastKey,
                  const char* folder, const char* betKind) {
  const std::string& key = state.CurrentRaceKey();
  if (!IsRaceKey(key)) throw std::runtime_error("the race key is not 12 digits: " + key);
  // A repeated call for the same race returns without writing.
  if (key == lastKey) return;
  lastKey = key;
  std::vector<std::string> lines;
  // Rank 1 lines come before rank 2 lines, and horse numbers above kMaxHorseNumber are skipped.
  // Horse 5 becomes "105" and so "05"; the line carries three slices of the key, the bet kind, the
  // horse and "100".
  for (int rank = 1; rank <= 2; ++rank)
    for (int h = 1; h <= std::min(state.HorseCount, kMaxHorseNumber); ++h)
      if (WholeNumber(state.PredictedRank[static_cast<size_t>(h)]) == rank)
        lines.push_back(PlainLine({key.substr(0, 8), key.substr(8, 2), key.substr(10, 2), betKind,
                                   RightChars(WholeText(h + 100), 2), "100"}));
  const std::filesystem::path file = TicketFile(appFolder, folder, key, SheetCourseName(state));
  // The file is replaced whole; a failure throws with the path.
  if (const WriteResult written = ReplaceLineFile(file, lines); !written)
    throw FileWriteError("cannot write", file, written.error());
}

}  // namespace

void WriteWinPlaceSheet(PredictionsState& state, const std::filesystem::path& appFolder) {
  WriteWinPlace(state, appFolder, kFirst);
}

void WriteWinPlaceSheet2(PredictionsState& state, const std::filesystem::path& appFolder) {
  WriteWinPlace(state, appFolder, kSecond);
}

void WriteTanshoTickets(PredictionsState& state, const std::filesystem::path& appFolder) {
  WriteTickets(state, appFolder, state.TanshoLastKey, "TANSHO", "01");
}

std::vector<std::filesystem::path> TanshoTicketFiles(std::string_view jvRaceId, const CodeTable& codeTable,
                                                     const std::filesystem::path& appFolder) {
  if (!IsAsciiDigits(jvRaceId, 16)) return {};
  // The first ten digits and the last two of the id form the same 12-digit key that WriteTickets
  // uses; digits 8-9 look up the course in code table "2001".
  const std::string key = std::string(jvRaceId.substr(0, 10)) + std::string(jvRaceId.substr(14, 2));
  return {TicketFile(appFolder, "TANSHO", key, LookupCode(codeTable, "2001", jvRaceId.substr(8, 2), 4))};
}

void WriteFukushoTickets(PredictionsState& state, const std::filesystem::path& appFolder) {
  WriteTickets(state, appFolder, state.FukushoLastKey, "FUKUSHO", "02");
}

void WriteSokudoRaceCsv(PredictionsState& state, const std::filesystem::path& appFolder) {
  const std::string& id = state.CurrentRaceId();
  if (!IsAsciiDigits(id, 16)) throw std::runtime_error("the race id is not 16 digits: " + id);
  if (id == state.SokudoRaceLastKey) return;
  state.SokudoRaceLastKey = id;
  // A race without horses leaves the id and its comma, without a line end.
  const std::string text =
      state.HorseCount > 0 ? ExternalIndexLine(id, SpeedLineHorses(state, 100.0f)) + "\r\n" : id + ",";
  // Each race id gets its own file in SOKUDO.
  const std::filesystem::path file = ResolveInFolder(appFolder, "SOKUDO/" + id + ".csv");
  if (const WriteResult written = ReplaceFileWhole(file, text); !written)
    throw FileWriteError("cannot write", file, written.error());
}

}  // namespace konshu
