#pragma once
// Hand-built TEKICHU archives: hit summaries and results hit records in the
// quoted form, CP932 on disk.
#include <filesystem>
#include <string>
#include <stdexcept>
#include <vector>

#include "common/codec.h"
#include "common/textlines.h"

namespace konshu::testing {

// Writes UTF-8 lines as CP932 with CR LF.
inline void WriteCp932Lines(const std::filesystem::path& file, const std::vector<std::string>& utf8Lines) {
  std::filesystem::create_directories(file.parent_path());
  std::vector<std::string> lines;
  for (const std::string& l : utf8Lines) lines.push_back(Utf8ToCp932(l));
  if (!WriteLineFile(file, lines, LineWriter::Mode::Truncate)) throw std::runtime_error("cannot write " + file.string());
}

// A line of quoted text fields.
inline std::string Quoted(const std::vector<std::string>& fields) {
  std::vector<LineField> f;
  for (const std::string& s : fields) f.push_back(LineField::Text(s));
  return QuotedLine(f);
}

struct ArchivedHorse {
  std::string number;  // horse number as the hit record writes it (" 3")
  std::string rank;    // predicted rank (" 1")
  std::string time;    // estimated time ("1.34.56")
};

// One race block of a results hit record: race line, column line, horse
// lines, and a "Q1" line unless `withQ1` is false.
inline std::vector<std::string> RaceBlock(const std::string& raceNo, const std::string& distance,
                                          const std::vector<ArchivedHorse>& horses, bool withQ1 = true) {
  std::vector<std::string> lines;
  lines.push_back(Quoted({"RC", std::to_string(std::stoi(raceNo)), "1010", raceNo, "", "未勝利", "3歳未勝利", "",
                          "芝", distance, "41", "晴良"}));
  lines.push_back(Quoted({"RR", "順", "枠", "馬番", "予", "人", "着", "性", "齢", "馬名", "斤量", "騎手", "調教師",
                          "推定", "実走", "推3F", "実3F"}));
  int r = 1;
  for (const ArchivedHorse& h : horses)
    lines.push_back(Quoted({"HS", std::to_string(r++), "1", h.number, h.rank, " 1", "01", "牡", " 3", "テストホース",
                            "57.0", "騎手一", "調教一", h.time, "1.35.0", "34.50", "34.8"}));
  if (withQ1) lines.push_back(Quoted({"Q1", " 1", " 2"}));
  return lines;
}

}  // namespace konshu::testing
