#include "acquisition/odds_files.h"

#include <unistd.h>

#include <cerrno>

#include "common/recordfile.h"

namespace konshu::oddsfiles {

RawOddsAppender::RawOddsAppender(const std::filesystem::path& path) : fd_(CreateNewFile(path)) {
  if (fd_ < 0) error_ = errno != 0 ? errno : EIO;
}

RawOddsAppender::~RawOddsAppender() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawOddsAppender::Append(std::string_view record) {
  if (fd_ < 0) return false;
  if (WriteAll(fd_, record) < record.size()) return false;
  ++lines_;
  return true;
}

bool RawOddsAppender::Close() {
  if (fd_ < 0) return false;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return closed;
}

}  // namespace konshu::oddsfiles
