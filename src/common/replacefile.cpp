#include "common/replacefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/recordfile.h"

namespace konshu {
namespace {

// Writes the whole of `bytes` to a new file at `path`; false when any part
// of the write or the close fails.
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(r);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  std::filesystem::path t = target;
  t += ".tmp";
  return t;
}

bool ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes) {
  FileReplacement replacement(target);
  if (!WriteNewFile(replacement.temporary(), bytes)) return false;
  return replacement.Commit();
}

FileReplacement::FileReplacement(std::filesystem::path target)
    : target_(std::move(target)), temporary_(TemporaryBeside(target_)) {
  RemoveFileQuietly(temporary_);
}

FileReplacement::~FileReplacement() {
  if (!done_) RemoveFileQuietly(temporary_);
}

bool FileReplacement::Commit() {
  if (done_) return false;
  done_ = true;
  std::error_code ec;
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) RemoveFileQuietly(temporary_);
  return !ec;
}

void FileReplacement::Abandon() {
  if (done_) return;
  done_ = true;
  RemoveFileQuietly(temporary_);
}

}  // namespace konshu
