/*
 * Builds the CP932 texts the web writers put into pages from a race id, the pair and trio labels
 * and a horse's card fields, and holds the small text rules they share. Fixed positions in the
 * race id give the date, meeting day and race number. Part yields an empty view past the id's end,
 * so a short id gives empty texts, while ComputeWebRaceValues throws for any id but 16 digits.
 * Course names are lower-cased while still CP932 bytes, and only then turned into UTF-8 file-name
 * parts.
 */
#include "web/web_strings.h"

#include <chrono>
#include <stdexcept>

#include "common/codec.h"
#include "common/appfolder.h"
#include "sheets/bet_text.h"

namespace konshu {

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A position past the end gives an empty view, and a part running over the end is cut short: for
// "20260516", Part(text, 6, 4) is "16".
std::string_view Part(std::string_view text, size_t pos, size_t len) {
  return pos < text.size() ? text.substr(pos, len) : std::string_view();
}

// Every caller passes at most four digits already checked by AllDigits, so the int cannot
// overflow.
int Value(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string Weekday(std::string_view year, std::string_view month, std::string_view day) {
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return {};
  const std::chrono::year_month_day date{std::chrono::year{Value(year)},
                                         std::chrono::month{static_cast<unsigned>(Value(month))},
                                         std::chrono::day{static_cast<unsigned>(Value(day))}};
  // ok() rejects dates that do not exist, such as month 13 or February 30, which gives an empty
  // weekday.
  if (!date.ok()) return {};
  static const std::array<std::string, 7> kNames = [] {
    std::array<std::string, 7> names;
    const char* utf8[7] = {"日", "月", "火", "水", "木", "金", "土"};
    for (size_t i = 0; i < 7; ++i) names[i] = Utf8ToCp932(utf8[i]);
    return names;
  }();
  // For "2026051606030511" the date is 2026-05-16, a Saturday, so c_encoding gives 6 and the last
  // name.
  return kNames[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()];
}

}  // namespace

std::string DropLeadingZero(std::string_view text) {
  if (text.size() == 2 && text[0] == '0') return std::string(text.substr(1));
  return std::string(text);
}

std::string DropLeadingBlank(std::string_view text) {
  if (text.size() == 2 && text[0] == ' ') return std::string(text.substr(1));
  return std::string(text);
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string LowerAsciiCp932(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(c)) {
      // Skips the trail byte, so a trail byte that equals an ASCII capital is not turned into
      // another character.
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

WebPageStrings ComputeWebPageStrings(std::string_view raceId, const std::vector<std::string>& umatanBets,
                                     const std::array<std::string, 8>& sheetTrioLine) {
  WebPageStrings s;
  // Race id positions are 0-3 year, 4-5 month, 6-7 day, 12-13 meeting day and 14-15 race number.
  // For "2026051606030511" the race number is "11", and both the meeting day "05" and the month
  // "05" become "5".
  const std::string_view raceNo = Part(raceId, 14, 2);
  s.WebRaceNo = DropLeadingZero(raceNo);
  s.WebNichiji = DropLeadingZero(Part(raceId, 12, 2));
  const int raceValue = AllDigits(raceNo) ? Value(raceNo) : 0;
  // Race k of 1 to 12 gets the green class when it is this race. A race number that is not digits
  // gives 0, so every link stays blue.
  for (int k = 1; k <= 12; ++k) s.WebRaceLinkClass[k] = raceValue == k ? "bgnabygreen" : "bgnabyblue";
  const std::string_view month = Part(raceId, 4, 2), day = Part(raceId, 6, 2);
  s.WebMonth = DropLeadingZero(month);
  s.WebDay = DropLeadingZero(day);
  s.WebWeekday = Weekday(Part(raceId, 0, 4), month, day);

  for (size_t p = 1; p <= 6; ++p) {
    // Labels are read at indexes 1 to 6. A shorter vector ends the loop, and a label that is not
    // four digits leaves its pair empty. "0312" gives "3" and "12".
    if (p >= umatanBets.size()) break;
    const std::string& label = umatanBets[p];
    if (label.size() != 4 || !AllDigits(label)) continue;
    s.WebPairNos[p][1] = DropLeadingZero(std::string_view(label).substr(0, 2));
    s.WebPairNos[p][2] = DropLeadingZero(std::string_view(label).substr(2, 2));
  }
  for (size_t t = 1; t <= 7; ++t) {
    const std::string& label = sheetTrioLine[t];
    if (label.size() != 6 || !AllDigits(label)) continue;  // six blanks, empty, short: no numbers
    const std::string text = FormatTrio(label);
    // Takes the two characters at offsets 0, 3 and 6 of FormatTrio's text and drops a leading
    // blank from each.
    for (size_t i = 1; i <= 3; ++i) s.WebTrioNos[t][i] = DropLeadingBlank(std::string_view(text).substr(3 * (i - 1), 2));
  }
  return s;
}

WebRaceValues ComputeWebRaceValues(std::string_view raceId, const CodeTable& table) {
  if (raceId.size() != 16 || !AllDigits(raceId))
    throw std::runtime_error("race id \"" + std::string(raceId) + "\" is not 16 digits");
  WebRaceValues v;
  v.year = std::string(raceId.substr(0, 4));
  v.raceDate = std::string(raceId.substr(0, 8));
  const std::string_view course = raceId.substr(8, 2);
  v.racecourseName = HtmlEscape(LookupCodeText(table, "2001", course, 4));
  // The links name the pages by the file names' word, so both come from
  // the one safe form.
  v.courseFilePart = SafeFileNamePart(Cp932ToUtf8(LowerAsciiCp932(LookupCodeText(table, "2001", course, 6))));
  // Without a name the racecourse code keeps the courses' files apart.
  if (v.courseFilePart.empty()) v.courseFilePart = SafeFileNamePart(course);
  v.courseWord = HtmlEscape(Utf8ToCp932(v.courseFilePart));
  v.meetingDigit = std::string(raceId.substr(11, 1));
  return v;
}

WebHorseCells ComputeWebHorseCells(std::string_view frameNo, std::string_view predictedRank,
                                   std::string_view age) {
  static const std::array<std::string_view, 9> kClasses = {"",         "bgwhite", "bgblack2", "bgred",  "bgblue",
                                                           "bgyellow", "bggreen", "bgorange", "bgpink"};
  WebHorseCells c;
  const std::string_view frame = frameNo.size() >= 2 && frameNo[1] == ' ' ? frameNo.substr(0, 1) : frameNo;
  c.frameText = HtmlEscape(frame);
  const int value = AllDigits(frame) && frame.size() <= 2 ? Value(frame) : 0;
  if (value >= 1 && value <= 8) {
    c.frameClass = kClasses[static_cast<size_t>(value)];
    // Frames 2, 3, 4 and 6 also get the white font tag. A frame outside 1 to 8 gets neither a
    // class nor a tag.
    if (value == 2 || value == 3 || value == 4 || value == 6) c.frameFontTag = "<font color=\"#ffffff\">";
  }
  c.rankText = HtmlEscape(DropLeadingBlank(predictedRank));
  c.ageText = HtmlEscape(DropLeadingZero(age));
  return c;
}

}  // namespace konshu
