/*
 * Writes delivered records straight to the descriptor CreateNewFile gave, counting each record
 * written whole as one line.
 */
#include "acquisition/odds_files.h"

#include <unistd.h>

#include <cerrno>

#include "common/recordfile.h"

namespace konshu::oddsfiles {

RawOddsAppender::RawOddsAppender(const std::filesystem::path& path) : fd_(CreateNewFile(path)) {
  if (fd_ < 0) result_ = WriteResult::FromErrno();
}

RawOddsAppender::~RawOddsAppender() {
  if (fd_ >= 0) ::close(fd_);
}

WriteResult RawOddsAppender::Append(std::string_view record) {
  // A failed make keeps its own error; after a successful Close fd_ is -1 with a written result,
  // so EBADF is reported instead.
  if (fd_ < 0) return result_.written() ? WriteResult::Failed(EBADF) : result_;
  if (WriteAll(fd_, record) < record.size()) return WriteResult::FromErrno();
  ++lines_;
  return {};
}

WriteResult RawOddsAppender::Close() {
  if (fd_ < 0) return result_.written() ? WriteResult::Failed(EBADF) : result_;
  if (::close(fd_) != 0) result_ = WriteResult::FromErrno();
  fd_ = -1;
  return result_;
}

}  // namespace konshu::oddsfiles
