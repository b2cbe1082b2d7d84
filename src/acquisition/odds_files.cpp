#include "acquisition/odds_files.h"

namespace konshu::oddsfiles {

RawOddsAppender::RawOddsAppender(const std::filesystem::path& path)
    : out_(path, std::ios::binary | std::ios::trunc) {}

bool RawOddsAppender::Append(std::string_view record) {
  if (!out_.is_open()) return false;
  out_.write(record.data(), static_cast<std::streamsize>(record.size()));
  out_.flush();
  if (!out_) {
    out_.clear();
    return false;
  }
  ++lines_;
  return true;
}

bool RawOddsAppender::Close() {
  if (!out_.is_open()) return false;
  out_.close();
  return !out_.fail();
}

}  // namespace konshu::oddsfiles
