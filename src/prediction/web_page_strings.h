#pragma once
// The short texts that the three web outputs of a race print (the race
// page, the day block file and the day print page), and what the web
// writers remember over one run. Texts are CP932 bytes.
#include <array>
#include <set>
#include <string>

namespace konshu {

struct WebPageStrings {
  std::string WebMonth;    // "1".."12"
  std::string WebDay;      // "1".."31"
  std::string WebWeekday;  // one character
  std::string WebRaceNo;   // "1".."12"
  std::string WebNichiji;  // day of the meeting without a leading zero
  std::array<std::string, 13> WebRaceLinkClass{};               // entries 1..12
  std::array<std::array<std::string, 3>, 7> WebPairNos{};       // [p][i], p 1..6, i 1..2
  std::array<std::array<std::string, 4>, 8> WebTrioNos{};       // [t][i], t 1..7, i 1..3
};

// The web files of a run: race pages already written (by race key), the
// first page's path, the day files started (by path) and the day print pages
// started but not yet closed.
struct WebRunFiles {
  std::set<std::string> writtenRacePages;
  int racePagesWritten = 0;
  std::string firstRacePage;
  std::set<std::string> blockFiles, printPages;
  std::set<std::string> unclosedPrintPages;
};

}  // namespace konshu
