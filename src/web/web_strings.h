#pragma once
// The web texts of a race: the date parts, weekday, race and meeting-day
// numbers, the race-link classes and the recommended pairs and trios; the
// race values that the web files name (date, racecourse, course word); the
// per-horse cell texts of the race cards. Texts are CP932 bytes.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/codetable.h"
#include "prediction/web_page_strings.h"

namespace konshu {

// Total: a short race id, a missing or malformed pair or trio label gives
// empty texts for what it cannot hold.
WebPageStrings ComputeWebPageStrings(std::string_view raceId, const std::vector<std::string>& umatanBets,
                                     const std::array<std::string, 8>& sheetTrioLine);

struct WebRaceValues {
  std::string year;            // four digits
  std::string raceDate;        // eight digits
  std::string racecourseName;  // code table kind "2001", column 4 (HTML-escaped)
  std::string courseWord;      // courseFilePart in CP932, HTML-escaped, for the links
  std::string courseFilePart;  // column 6, ASCII letters lower-cased, as a file name part (UTF-8);
                               // the racecourse code when the table has none
  std::string meetingDigit;    // second character of the meeting number
};

// The race values of a race id of 16 digits; throws std::runtime_error for
// any other id, so that the race gets no web file.
WebRaceValues ComputeWebRaceValues(std::string_view raceId, const CodeTable& table);

struct WebHorseCells {
  std::string frameText, frameClass, frameFontTag, rankText, ageText;
};

WebHorseCells ComputeWebHorseCells(std::string_view frameNo, std::string_view predictedRank,
                                   std::string_view age);

// The two trimming rules of the web texts, on two-character texts.
std::string DropLeadingZero(std::string_view text);
std::string DropLeadingBlank(std::string_view text);

// Replaces & < > " by their entities (CP932 trail bytes never take these
// values, so the bytes are safe to scan one by one).
std::string HtmlEscape(std::string_view text);

// Lower-cases the ASCII letters of CP932 text, leaving double-byte
// characters whole.
std::string LowerAsciiCp932(std::string_view text);

}  // namespace konshu
