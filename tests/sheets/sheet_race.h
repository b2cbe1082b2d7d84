/*
 * Builds a race in a PredictionsState for the sheet tests and reads back what they write. AddRace
 * appends the race to the run's lists, makes it current, calls StartRace for five horses and fills
 * their fields, ten ranked bets of each kind, and either OwnPayout's record or an empty one; tests
 * then overwrite single fields. SetPayoutSlot fills one payout slot by layout position,
 * PrepareAppFolder makes the sheet folders and a code table row, and ReadBytes with Cp932Lines
 * compare files as raw CP932 bytes with CRLF ends.
 */
#pragma once
// A race built by hand for the sheet writers: five horses in predicted
// order 3, 1, 5, 2, 4, their ranked pairs and trios, and (for the results
// variant) a payout record of the race.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "prediction/state.h"

namespace konshu::sheettest {

inline void SetPayoutSlot(Record& r, const char* kind, int slot, const char* combo, const char* pay,
                          const char* pop) {
  // Win and place slots name one horse in Umaban; every other kind holds a combination in Kumi.
  const char* comboMember = std::string_view(kind) == "Tansho" || std::string_view(kind) == "Fukusho" ? "Umaban" : "Kumi";
  r.Set(PayoutLayout().At(kind, slot, comboMember), combo);
  r.Set(PayoutLayout().At(kind, slot, "Haito"), pay);
  r.Set(PayoutLayout().At(kind, slot, "Ninki"), pop);
}

// The race's payout record: win 3, place 3 1 5, bracket 2-3, quinella 1-3,
// wide 1-3 3-5 1-5, exacta 3→1, trio 1-3-5, trifecta 3→1→5.
inline Record OwnPayout(const std::string& raceId) {
  // Race id digits: year 0-3, month-day 4-7, venue 8-9, meeting 10-11, Nichiji 12-13, race 14-15.
  Record r(PayoutLayout(), "");
  r.Set("RaceId.Year", raceId.substr(0, 4));
  r.Set("RaceId.MonthDay", raceId.substr(4, 4));
  r.Set("RaceId.VenueCode", raceId.substr(8, 2));
  r.Set("RaceId.MeetingNo", raceId.substr(10, 2));
  r.Set("RaceId.Nichiji", raceId.substr(12, 2));
  r.Set("RaceId.RaceNo", raceId.substr(14, 2));
  // Payouts are nine zero-padded digits; popularity has two digits for win, place and bracket,
  // three for the pair and trio kinds, four for trifecta.
  SetPayoutSlot(r, "Tansho", 0, "03", "000000250", "01");
  SetPayoutSlot(r, "Fukusho", 0, "03", "000000120", "01");
  SetPayoutSlot(r, "Fukusho", 1, "01", "000000150", "02");
  SetPayoutSlot(r, "Fukusho", 2, "05", "000000300", "04");
  SetPayoutSlot(r, "Wakuren", 0, "23", "000000400", "01");
  SetPayoutSlot(r, "Umaren", 0, "0103", "000000480", "001");
  SetPayoutSlot(r, "Wide", 0, "0103", "000000200", "001");
  SetPayoutSlot(r, "Wide", 1, "0305", "000000310", "003");
  SetPayoutSlot(r, "Wide", 2, "0105", "000000290", "002");
  SetPayoutSlot(r, "Umatan", 0, "0301", "000000700", "001");
  SetPayoutSlot(r, "Sanrenpuku", 0, "010305", "000000900", "001");
  SetPayoutSlot(r, "Sanrentan", 0, "030105", "000002500", "0001");
  return r;
}

// The "KK" and "KS" lines of OwnPayout (UTF-8).
inline std::vector<std::string> OwnPayoutLines() {
  // Amounts lose their zeros (000000250 to 250), horse numbers are right-aligned in two characters
  // (03 to " 3"), bracket 23 becomes 2-3, and ordered bets use arrows.
  return {
      R"("KK","1"," 3","250","","")",
      R"("KK","2"," 3","120"," 1","150"," 5","300","","")",
      R"("KK","3","2-3","400","","")",
      R"("KK","4"," 1- 3","480","","")",
      R"("KK","5"," 1- 3","200"," 3- 5","310"," 1- 5","290","","","","")",
      R"("KS","1"," 3→ 1","700","","","","","","","","","","")",
      R"("KS","2"," 1- 3- 5","900","","","","")",
      R"("KS","3"," 3→ 1→ 5","2500","","","","","","","","","","")",
  };
}

// Adds race `raceId` (16 digits) to the run's list and makes it current.
inline void AddRace(PredictionsState& state, const std::string& raceId, bool final) {
  state.ResultsFinal = final ? 1 : 0;
  state.RaceCount += 1;
  // The key drops meeting and Nichiji: 2026121405030411 gives 202612140511.
  state.RaceKeys.push_back(raceId.substr(0, 10) + raceId.substr(14, 2));
  state.RaceIds.push_back(raceId);
  RaceInfoRow info{};
  info[kInfoRaceKey] = state.RaceKeys.back();
  // stoi drops the leading zero: race 01 is number 1.
  info[kInfoRaceNumber] = std::to_string(std::stoi(raceId.substr(14, 2)));
  info[kInfoStartTime] = "1540";
  info[kInfoRaceNo] = raceId.substr(14, 2);
  info[kInfoRaceType] = Utf8ToCp932("3歳以上");
  info[kInfoCondition] = Utf8ToCp932("2勝クラス");
  info[kInfoSurface] = Utf8ToCp932("芝");
  info[kInfoDistance] = "1800";
  info[kInfoRaceLevel] = " 7";
  info[kInfoWeatherGoing] = Utf8ToCp932("晴良");
  state.RaceInfo.push_back(info);
  // CurrentRace counts from 1, so it points at the race just pushed.
  state.CurrentRace = state.RaceCount;

  StartRace(state, 5);
  const Layout& h = HorseRaceRecordLayout();
  state.HorseRecordBuf = Record(h, "");
  // With 05 registered the race card shows one pair group and one trio group.
  state.HorseRecordBuf.Set(h.At("RunRegisteredCount", 0), "05");
  state.HorseRecordBuf.Set(h.At("RunTrackCode", 0), "10");
  // Index i is predicted position: horse 3 first, then 1, 5, 2, 4; rank is indexed by horse, so
  // horse 3 has rank 1.
  const char* sorted[] = {"", "03", "01", "05", "02", "04"};
  const char* rank[] = {"", " 2", " 4", " 1", " 5", " 3"};
  // Finish per horse: horse 3 won, horse 1 second, horse 5 third, horse 4 outside the top five.
  const char* top5[] = {"", "02", "04", "01", "**", "03"};
  for (int i = 1; i <= 5; ++i) {
    const size_t u = static_cast<size_t>(i);
    state.SortedHorseLabels[u] = sorted[i];
    state.PredictedRank[u] = rank[i];
    state.HorseFinishTop5[u] = top5[i];
    // A space and the second character: 02 becomes " 2", ** becomes " *".
    state.HorseArrival[u] = std::string(" ") + top5[i][1];
    // Horse 1 is fifth favourite, horse 5 first.
    state.HorsePopularity[u] = " " + std::to_string(6 - i);
    state.HorseFrameNo[u] = std::to_string(i);
    state.HorseSex[u] = Utf8ToCp932("牡");
    state.HorseAge[u] = "04";
    state.HorseName[u] = Utf8ToCp932("ホースネーム十文字" + std::to_string(i));
    state.HorseCarriedWeight[u] = "57.0";
    state.HorseJockey[u] = Utf8ToCp932("騎手太郎次");
    state.HorseTrainer[u] = Utf8ToCp932("調教師四");
    state.HorseEstTime[u] = "1.47.5";
    state.HorseActualTime[u] = "1.47.9 ";
    state.HorseEstLast3F[u] = "34.5";
    state.HorseActualLast3F[u] = "34.9 ";
  }
  RaceBets& b = state.bets;
  // Five horses give ten pairs and ten trios, so ten ranks cover them all; the exacta and trifecta
  // lists hold ten orders each.
  b.Reset(5);
  const char* umaren[] = {"", "0103", "0305", "0105", "0203", "0304", "0102", "0205", "0104", "0405", "0204"};
  const char* umatan[] = {"", "0301", "0305", "0105", "0302", "0304", "0102", "0502", "0104", "0504", "0204"};
  const char* puku[] = {"", "010305", "010203", "020305", "030405", "010205",
                        "010304", "010405", "020304", "010204", "020405"};
  const char* tan[] = {"", "030105", "030102", "030502", "030504", "010502",
                       "030104", "010504", "030204", "010204", "050204"};
  for (size_t k = 1; k <= 10; ++k) {
    b.umarenBets[k] = umaren[k];
    b.umatanBets[k] = umatan[k];
    b.sanrenpukuBets[k] = puku[k];
    b.sanrentanBets[k] = tan[k];
  }
  b.umarenBetCount = 10;
  b.sanrenpukuBetCount = 10;
  // An unfinished race gets an empty payout record.
  state.HrRecordBuf = final ? OwnPayout(raceId) : Record(PayoutLayout(), "");
}

// The application folder of a test: the sheet folders and a code table
// that knows racecourse 05.
inline void PrepareAppFolder(const std::filesystem::path& app, PredictionsState& state) {
  std::filesystem::create_directories(app / "TEKICHU");
  std::filesystem::create_directories(app / "SHUTSUBAHYO");
  // Row 0 pairs venue code 05 with the name 東京 that the PL line shows.
  state.codeTable.rows[0] = {"2001", "05", "", "", Utf8ToCp932("東京"), "", "", ""};
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  // Binary mode keeps CRLF and CP932 bytes as written.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// UTF-8 lines as the CP932 bytes of a file.
inline std::string Cp932Lines(const std::vector<std::string>& utf8) {
  std::string out;
  // Every line, the last included, ends in CRLF; an empty list gives an empty string.
  for (const auto& l : utf8) out += Utf8ToCp932(l) + "\r\n";
  return out;
}

}  // namespace konshu::sheettest
