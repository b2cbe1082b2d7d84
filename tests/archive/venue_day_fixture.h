#pragma once
// A venue-day's files in TEKICHU built by hand, as the run writes them:
// CP932, quoted fields, CR LF.
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"

namespace konshu::testing {

inline constexpr const char* kDayKey = "20261213060504";
// The List1 entry of kDayKey: the head fields joined, 18 blanks, the key.
inline const std::string kDayEntry = std::string("2026年12月13日5回中山4日目") + std::string(18, ' ') + kDayKey;
// Its first 20 characters.
inline const std::string kDayLabel = "2026年12月13日5回中山4日目  ";

inline void WriteDayFile(const std::filesystem::path& app, const std::string& key, const std::string& name,
                         const std::vector<std::string>& lines) {
  WriteCp932Lines(app / "TEKICHU" / (key + name), lines);
}

inline std::string DayHead() { return Quoted({"2026年", "12月", "13日", "5回", "中山", "4日目"}); }

// The hit summary's column line and one race of it: the seven labels,
// combinations, payouts and picks.
inline std::vector<std::string> SummaryHead() {
  return {DayHead(), Quoted({"R番号", "馬連", "馬単", "3連複", "3連単", "ワイド1", "ワイド2", "ワイド3"})};
}
inline std::vector<std::string> SummaryRace(int race, const std::vector<std::string>& labels,
                                            const std::vector<std::string>& combos,
                                            const std::vector<std::string>& payouts,
                                            const std::vector<std::string>& picks) {
  auto line = [](const std::string& first, const std::vector<std::string>& cells) {
    std::string s = "\"" + first + "\"";
    for (size_t c = 0; c < 7; ++c) s += ",\"" + (c < cells.size() ? cells[c] : std::string()) + "\"";
    return s;
  };
  const std::string number = (race < 10 ? "0" : "") + std::to_string(race);
  return {line(number + "R 的中", labels), line("    当目", combos), line("    配当", payouts),
          line("    予人", picks)};
}

// A hit record race block: race line, column line, horse lines, the rank
// line, and hit lines.
inline std::vector<std::string> RecordRace(int race, const std::string& title, const std::string& kind,
                                           const std::vector<std::string>& horses,
                                           const std::vector<std::string>& hits) {
  const std::string number = (race < 10 ? "0" : "") + std::to_string(race);
  std::vector<std::string> lines = {
      Quoted({"RC", std::to_string(race), "1005", number, "", title, kind, "", "ダ", "1800", "45", "晴良"}),
      Quoted({"RR", "n", "w", "馬", "予", "人", "入", "性", "齢", "馬名　　　　　　　", "負担", "騎手名　", "調教師名",
         "推定タイム", "実タイム", "推定上3F", "実上3F"})};
  lines.insert(lines.end(), horses.begin(), horses.end());
  lines.push_back(Quoted({"Q1", " 5", " 3"}));
  lines.push_back(Quoted({"ATQ1", "01", "**"}));
  lines.insert(lines.end(), hits.begin(), hits.end());
  lines.push_back(Quoted({"KK", "1", " 5", "230", "", ""}));
  return lines;
}

}  // namespace konshu::testing
