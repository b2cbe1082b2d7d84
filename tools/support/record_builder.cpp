/*
 * Builds fixed-layout records for tests by setting named fields on a Record, then writes them out
 * as replay files. A builder starts from a layout and puts in the record type, data kind and CR LF
 * only when the layout has those fields. Text, Raw and Digits then fill further fields and return
 * the builder, so calls chain. WriteReplayFile joins the record bytes into one file, and
 * WriteSmallWeekFiles uses both to write three one-record week files.
 */
#include "support/record_builder.h"

#include <stdexcept>
#include <system_error>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/recordfile.h"

namespace konshu::testing {

RecordBuilder::RecordBuilder(const Layout& layout, std::string_view recordType, char dataKind, Fill fill)
    : record_(layout) {
  // With Blanks the whole record becomes spaces, layout.size() bytes long; with Zeros the bytes
  // stay as Record's constructor made them.
  if (fill == Fill::Blanks) record_.bytes().assign(static_cast<size_t>(layout.size()), ' ');
  if (layout.Has("RecordType")) record_.Set("RecordType", recordType);
  // The single data kind character is passed as a one-byte view.
  if (layout.Has("DataKind")) record_.Set("DataKind", std::string_view(&dataKind, 1));
  if (layout.Has("Crlf")) record_.Set("Crlf", "\r\n");
}

RecordBuilder RecordBuilder::Of(std::string_view recordType, char dataKind, Fill fill) {
  const Layout* layout = LayoutForRecordType(recordType);
  if (!layout) throw std::invalid_argument("no layout for record type " + std::string(recordType));
  return RecordBuilder(*layout, recordType, dataKind, fill);
}

RecordBuilder& RecordBuilder::Text(std::string_view field, std::string_view utf8) {
  record_.Set(field, Utf8ToCp932(utf8));
  return *this;
}

RecordBuilder& RecordBuilder::Raw(std::string_view field, std::string_view bytes) {
  record_.Set(field, bytes);
  return *this;
}

RecordBuilder& RecordBuilder::Digits(std::string_view field, int64_t value) {
  const int width = record_.layout()[field].width;
  std::string digits = std::to_string(value);
  // For a width of 5, 42 becomes "00042", while 123456 or -1 throws.
  if (value < 0 || static_cast<int>(digits.size()) > width) {
    throw std::invalid_argument(digits + " does not fit " + std::string(field) + " as digits");
  }
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  record_.Set(field, digits);
  return *this;
}

bool WriteReplayFile(const std::filesystem::path& file, const std::vector<std::string>& records) {
  std::error_code ec;
  // A folder that cannot be made is not reported here; the write that follows then fails and
  // returns false.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string all;
  for (const std::string& r : records) all += r;
  return static_cast<bool>(WriteFileBytes(file, all));
}

bool WriteSmallWeekFiles(const std::filesystem::path& app) {
  // The && stops at the first failed write; the SE and UM records carry the same PedigreeNo.
  return WriteReplayFile(app / "RATHISWEEKN.dat", {RecordBuilder::Of("RA", '2').bytes()}) &&
         WriteReplayFile(app / "SETHISWEEKN.dat", {RecordBuilder::Of("SE", '2').Raw("PedigreeNo", "2020100001").bytes()}) &&
         WriteReplayFile(app / "UMTHISWEEKN.dat", {RecordBuilder::Of("UM", '1').Raw("PedigreeNo", "2020100001").bytes()});
}

}  // namespace konshu::testing
