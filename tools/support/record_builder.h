#pragma once
// Builds JV-Data records for tests and for the sample week: fields by name,
// text given as UTF-8 (converted to CP932) or as raw bytes; record type, data
// kind and CR LF put in; every other field blank, or zero bytes when asked.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/layout.h"

namespace konshu::testing {

class RecordBuilder {
 public:
  enum class Fill { Blanks, Zeros };

  // A record of `layout` with the given type letters and data kind.
  RecordBuilder(const Layout& layout, std::string_view recordType, char dataKind = '7', Fill fill = Fill::Blanks);
  // A record of the delivered layout of `recordType` ("RA", "SE", ...);
  // throws std::invalid_argument for a type without a layout.
  static RecordBuilder Of(std::string_view recordType, char dataKind = '7', Fill fill = Fill::Blanks);

  // UTF-8 text, converted to CP932, left-aligned, blank-filled, cut at the width.
  RecordBuilder& Text(std::string_view field, std::string_view utf8);
  // Bytes as they are, left-aligned, blank-filled, cut at the width.
  RecordBuilder& Raw(std::string_view field, std::string_view bytes);
  // A non-negative whole number as digits zero-padded to the field's width;
  // throws std::invalid_argument when it is negative or has too many digits.
  RecordBuilder& Digits(std::string_view field, int64_t value);

  const std::string& bytes() const { return record_.bytes(); }
  const Record& record() const { return record_; }

 private:
  Record record_;
};

// Writes the records back to back as one file of a replay data set (each
// record already ends in CR LF), creating the folders on the way. False on
// failure.
bool WriteReplayFile(const std::filesystem::path& file, const std::vector<std::string>& records);

// Writes the week files step ② works from into the application folder `app`:
// one race card, one runner of it and the runner's horse master. False on
// failure.
bool WriteSmallWeekFiles(const std::filesystem::path& app);

}  // namespace konshu::testing
