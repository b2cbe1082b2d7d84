#include "common/recordfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace konshu {

RecordFile::RecordFile(const std::filesystem::path& path, int recordLength, Mode mode)
    : path_(path), length_(recordLength > 0 ? recordLength : 1) {
  if (mode == Mode::ReadOnly) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } else {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept : path_(std::move(other.path_)), length_(other.length_), fd_(other.fd_) {
  other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    length_ = other.length_;
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int64_t RecordFile::SizeBytes() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

int64_t RecordFile::Count() const { return SizeBytes() / length_; }

std::optional<std::string> RecordFile::Read(int64_t n) const {
  if (fd_ < 0 || n < 1) return std::nullopt;
  std::string buf(static_cast<size_t>(length_), ' ');
  off_t offset = static_cast<off_t>((n - 1) * length_);
  size_t got = 0;
  while (got < buf.size()) {
    ssize_t r = ::pread(fd_, buf.data() + got, buf.size() - got, offset + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  if (got == 0) return std::nullopt;
  return buf;
}

bool RecordFile::Write(int64_t n, std::string_view bytes) {
  if (fd_ < 0 || n < 1) return false;
  std::string buf(bytes.substr(0, static_cast<size_t>(length_)));
  buf.resize(static_cast<size_t>(length_), ' ');
  off_t offset = static_cast<off_t>((n - 1) * length_);
  size_t done = 0;
  while (done < buf.size()) {
    ssize_t r = ::pwrite(fd_, buf.data() + done, buf.size() - done, offset + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

bool RecordFile::Truncate(int64_t records) {
  if (fd_ < 0 || records < 0) return false;
  return ::ftruncate(fd_, static_cast<off_t>(records * length_)) == 0;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One read of the whole file, then whatever it may have grown by.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::string data(ec ? 0 : static_cast<size_t>(size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  char more[65536];
  while (in) {
    in.read(more, sizeof more);
    data.append(more, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return data;
}

MappedFile::MappedFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ok_ = true;
    if (st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p == MAP_FAILED) {
        ok_ = false;
      } else {
        data_ = static_cast<const char*>(p);
        size_ = static_cast<size_t>(st.st_size);
      }
    }
  }
  ::close(fd);
}

MappedFile::~MappedFile() { Release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_), ok_(other.ok_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.ok_ = false;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    ok_ = other.ok_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.ok_ = false;
  }
  return *this;
}

void MappedFile::Release() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  ok_ = false;
}

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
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

void RemoveFileQuietly(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace konshu
