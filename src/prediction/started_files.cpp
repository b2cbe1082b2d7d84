#include "prediction/started_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/folderlistings.h"
#include "common/recordfile.h"

namespace konshu {

namespace {

// The descriptors the process holds now; 0 when it cannot tell.
rlim_t OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return 0;
  rlim_t count = 0;
  while (const dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count > 0 ? count - 1 : 0;  // the listing's own
}

// How many temporaries stay open at most: kMaxOpen, or a quarter of the
// descriptors the process may still open when that is less (none when
// fewer than four are free), so that the job's other files (the inputs it
// reads, the files it replaces whole) always find one.
int KeptOpenLimit(int wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  const rlim_t open = OpenDescriptors();
  const rlim_t free = limit.rlim_cur > open ? limit.rlim_cur - open : 0;
  return static_cast<int>(std::min<rlim_t>(free / 4, static_cast<rlim_t>(wanted)));
}

}  // namespace

StartedFiles::StartedFiles() = default;

StartedFiles& StartedFiles::operator=(StartedFiles&& other) noexcept {
  if (this != &other) {
    CloseAll();
    entries_ = std::move(other.entries_);
    open_ = other.open_;
    maxOpen_ = other.maxOpen_;
    uses_ = other.uses_;
    other.entries_.clear();
    other.open_ = 0;
  }
  return *this;
}

StartedFiles::~StartedFiles() { CloseAll(); }

StartedFiles::Entry& StartedFiles::EntryFor(const std::filesystem::path& file, bool* isNew) {
  auto [it, added] = entries_.try_emplace(Key(file));
  Entry& entry = it->second;
  if (added) {
    entry.file = file;
    entry.replacement = std::make_unique<FileReplacement>(file);
  }
  if (isNew) *isNew = added;
  entry.lastUse = ++uses_;
  return entry;
}

void StartedFiles::Fail(Entry& entry) {
  if (entry.error == 0) entry.error = WriteResult::FromErrno().error();
}

bool StartedFiles::Make(Entry& entry) {
  if (entry.made) return true;
  entry.made = true;
  entry.sizeKnown = true;
  entry.size = 0;
  const int fd = entry.replacement->OpenTemporary();
  if (fd < 0 || ::close(fd) != 0) Fail(entry);
  NoteFileCreated(entry.replacement->temporary());
  return entry.error == 0;
}

StartedFiles::Started StartedFiles::Start(const std::filesystem::path& file) {
  bool isNew = false;
  Entry& entry = EntryFor(file, &isNew);
  CloseDescriptor(entry);  // the caller writes by the name, perhaps to a file made anew
  Make(entry);
  entry.sizeKnown = false;
  return {entry.replacement->temporary(), isNew};
}

bool StartedFiles::Name(const std::filesystem::path& file) {
  bool isNew = false;
  EntryFor(file, &isNew);
  return isNew;
}

std::optional<bool> StartedFiles::Open(const std::filesystem::path& file) {
  bool isNew = false;
  Entry& entry = EntryFor(file, &isNew);
  if (Descriptor(entry) < 0) return std::nullopt;
  KeepOrClose(entry);
  return isNew;
}

bool StartedFiles::CloseOldest() {
  Entry* oldest = nullptr;
  for (auto& [key, e] : entries_)
    if (e.fd >= 0 && (oldest == nullptr || e.lastUse < oldest->lastUse)) oldest = &e;
  if (oldest == nullptr) return false;
  CloseDescriptor(*oldest);
  return true;
}

int StartedFiles::Descriptor(Entry& entry) {
  if (entry.fd >= 0) return entry.fd;
  if (maxOpen_ < 0) maxOpen_ = KeptOpenLimit(kMaxOpen);  // at the first open
  if (open_ >= maxOpen_) CloseOldest();
  // Made anew the first time; opened again later never through a link put
  // under its name in the meantime.
  const auto openTemporary = [&entry] {
    return entry.made ? ::open(entry.replacement->temporary().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)
                      : entry.replacement->OpenTemporary();
  };
  int fd = openTemporary();
  // Out of descriptors: the ones kept open here make room, and fewer stay
  // open from now on.
  while (fd < 0 && (errno == EMFILE || errno == ENFILE) && open_ > 0) {
    maxOpen_ = open_ / 2;
    while (open_ >= maxOpen_ && CloseOldest()) {
    }
    fd = openTemporary();
  }
  if (fd < 0) {
    Fail(entry);
    return -1;
  }
  if (!entry.made) {
    entry.made = true;
    entry.size = 0;
    entry.sizeKnown = true;
    NoteFileCreated(entry.replacement->temporary());
  } else {
    entry.sizeKnown = false;  // written to by its name, or by this program before it was closed
  }
  entry.fd = fd;
  ++open_;
  return fd;
}

// A file whose earlier write failed is still written to (its new contents
// are dropped at Commit all the same), so that each write's own result is
// reported.
WriteResult StartedFiles::WriteAt(Entry& entry, std::string_view bytes, bool whole) {
  const int fd = Descriptor(entry);
  if (fd < 0) return WriteResult::Failed(entry.error);
  if (!whole && !entry.sizeKnown) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) {
      const WriteResult failed = WriteResult::FromErrno();
      Fail(entry);
      return failed;
    }
    entry.size = static_cast<uint64_t>(end);
    entry.sizeKnown = true;
  }
  const uint64_t from = whole ? 0 : entry.size;
  if (WriteAllAt(fd, bytes, from) < bytes.size()) {
    const WriteResult failed = WriteResult::FromErrno();
    Fail(entry);
    return failed;
  }
  const uint64_t at = from + bytes.size();
  // A shorter whole leaves no end of the earlier contents behind.
  if (whole && (!entry.sizeKnown || at < entry.size) && ::ftruncate(fd, static_cast<off_t>(at)) != 0) {
    const WriteResult failed = WriteResult::FromErrno();
    Fail(entry);
    return failed;
  }
  entry.size = at;
  entry.sizeKnown = true;
  KeepOrClose(entry);
  return {};
}

WriteResult StartedFiles::Append(const std::filesystem::path& file, std::string_view bytes) {
  return WriteAt(EntryFor(file, nullptr), bytes, false);
}

WriteResult StartedFiles::Rewrite(const std::filesystem::path& file, std::string_view bytes) {
  return WriteAt(EntryFor(file, nullptr), bytes, true);
}

void StartedFiles::KeepOrClose(Entry& entry) {
  if (open_ > maxOpen_) CloseDescriptor(entry);
}

void StartedFiles::CloseDescriptor(Entry& entry) {
  if (entry.fd < 0) return;
  if (::close(entry.fd) != 0) Fail(entry);
  entry.fd = -1;
  --open_;
}

void StartedFiles::CloseAll() {
  for (auto& [key, entry] : entries_) CloseDescriptor(entry);
}

bool StartedFiles::Contains(const std::filesystem::path& file) const { return entries_.count(Key(file)) != 0; }

std::filesystem::path StartedFiles::Current(const std::filesystem::path& file) const {
  auto it = entries_.find(Key(file));
  if (it == entries_.end()) return file;
  Make(it->second);
  return it->second.replacement->temporary();
}

void StartedFiles::Failed(const std::filesystem::path& file, WriteResult written) {
  auto it = entries_.find(Key(file));
  if (it != entries_.end() && it->second.error == 0) it->second.error = written ? EIO : written.error();
}

WriteResult StartedFiles::Result(const std::filesystem::path& file) const {
  auto it = entries_.find(Key(file));
  return it == entries_.end() || it->second.error == 0 ? WriteResult() : WriteResult::Failed(it->second.error);
}

std::vector<StartedFiles::NotWritten> StartedFiles::Commit() {
  std::vector<NotWritten> kept;
  for (auto& [key, entry] : entries_) {
    CloseDescriptor(entry);
    if (entry.error == 0) Make(entry);
    if (entry.error != 0) {
      entry.replacement->Abandon();
      kept.push_back({entry.file, WriteResult::Failed(entry.error)});
    } else if (const WriteResult put = entry.replacement->Commit(); !put) {
      kept.push_back({entry.file, put});
    }
  }
  entries_.clear();
  open_ = 0;
  return kept;
}

}  // namespace konshu
