#pragma once
// A hand-built race of the prediction run for the web writers' tests.
#include <string>

#include "common/codec.h"
#include "prediction/state.h"

namespace konshu::testing {

inline std::string J(const std::string& utf8) { return Utf8ToCp932(utf8); }

// The state of one race: `raceId` (16 characters), `horses` runners, horse h
// of frame (h + 1) / 2 and predicted rank h, aged 4, named "ウマh".
inline void SetWebRace(PredictionsState& s, const std::string& raceId, int horses) {
  s.codeTable.rows[0] = {"2001", "06", "", "", J("中山"), "", "NAKAYAMA", ""};
  s.codeTable.rows[1] = {"2001", "09", "", "", J("阪神"), "", "HANSHIN", ""};
  s.RaceCount = 1;
  s.CurrentRace = 1;
  s.RaceIds = {"", raceId};
  s.RaceKeys = {"", raceId.size() >= 16 ? raceId.substr(0, 10) + raceId.substr(14, 2) : raceId};
  RaceInfoRow info{};
  info[kInfoRaceNo] = raceId.size() >= 16 ? raceId.substr(14, 2) : "";
  info[kInfoStartTime] = "1540";
  info[kInfoSurface] = J("芝");
  info[kInfoDistance] = "1600";
  s.RaceInfo = {RaceInfoRow{}, info};
  StartRace(s, horses);
  for (int h = 1; h <= horses; ++h) {
    const auto i = static_cast<size_t>(h);
    s.HorseFrameNo[i] = std::to_string((h + 1) / 2);
    s.PredictedRank[i] = (h < 10 ? " " : "") + std::to_string(h);
    s.HorseAge[i] = "04";
    s.HorseSex[i] = J("牡");
    s.HorseName[i] = J("ウマ" + std::to_string(h)) + std::string(36 - J("ウマ" + std::to_string(h)).size(), ' ');
    s.HorseCarriedWeight[i] = "55.0";
    s.HorseJockey[i] = J("騎手") + "    ";
    s.HorseTrainer[i] = J("調教師") + "  ";
  }
  s.bets.umatanBets = {"", "0102", "0103", "0201", "0312", "1103", "0204"};
  s.SheetTrioLine = {"", "010207", "011207", "020301", "      ", "      ", "      ", "      "};
}

}  // namespace konshu::testing
