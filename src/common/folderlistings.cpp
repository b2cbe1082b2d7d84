#include "common/folderlistings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <memory>
#include <optional>
#include <system_error>

namespace konshu {
namespace {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Listings of the folders looked up while a run trusts them
// (TrustedListings): each taken at the folder's first lookup in that run,
// brought up to date by the run's own new and removed files, and dropped
// when the run ends. Outside such a run a listing is used only after its
// folder was found unchanged (CheckedListing), so a file another program
// made in the meantime is always seen.
struct ListedName {
  std::string name;       // as on disk
  bool folder = false;    // a folder (or a link to one)
  bool typeKnown = true;  // false: the entry's kind could not be told
};

struct CachedListing {
  std::unordered_map<std::string, ListedName> names;  // lower case -> entry
  bool caseVariants = false;  // two names differ only in case: ask the file system
};

std::unordered_map<std::string, CachedListing>& Listings() {
  static std::unordered_map<std::string, CachedListing> cache;
  return cache;
}

int& TrustDepth() {
  static int depth = 0;
  return depth;
}

// The cache key of a folder: its normal form without a trailing separator.
std::string FolderKey(const std::filesystem::path& folder) {
  std::string key = folder.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// One entry of a folder being listed: its name, and whether it is a folder
// (or a link to one), which the system is asked only when wanted and the
// listing itself does not tell.
class FolderEntry {
 public:
  FolderEntry(int folder, const dirent& entry) : folder_(folder), entry_(entry) {}
  std::string_view name() const { return entry_.d_name; }
  // True for a folder, false for anything else; nullopt when that cannot be told.
  std::optional<bool> IsFolder() const {
    if (entry_.d_type == DT_DIR) return true;
    if (entry_.d_type != DT_LNK && entry_.d_type != DT_UNKNOWN) return false;
    struct stat st {};
    if (::fstatat(folder_, entry_.d_name, &st, 0) != 0) return std::nullopt;
    return S_ISDIR(st.st_mode);
  }

 private:
  int folder_;
  const dirent& entry_;
};

// Lists `folder`: hands `each` every entry but "." and ".." as the system
// lists them. False when the folder cannot be listed (or not to its end).
template <typename Each>
bool ListFolder(const std::filesystem::path& folder, Each&& each) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (dir == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    each(FolderEntry(::dirfd(dir.get()), *entry));
  }
}

// Lists `folder` into `entry`; false when the folder cannot be listed.
bool ListInto(const std::filesystem::path& folder, CachedListing& entry) {
  entry.names.clear();
  entry.caseVariants = false;
  return ListFolder(folder, [&entry](const FolderEntry& e) {
    const std::optional<bool> isFolder = e.IsFolder();
    auto [at, added] = entry.names.try_emplace(LowerAscii(e.name()),
                                               ListedName{std::string(e.name()), isFolder.value_or(false), isFolder.has_value()});
    if (!added) entry.caseVariants = true;  // the first entry of a name wins
  });
}

// The listing of `folder` the current run took, listed now if it was not
// yet; null when listings are not trusted or the folder cannot be listed
// (nothing is kept then: the next lookup asks again).
CachedListing* TrustedListing(const std::filesystem::path& folder) {
  if (TrustDepth() == 0) return nullptr;
  auto& cache = Listings();
  const std::string key = FolderKey(folder);
  auto it = cache.find(key);
  if (it != cache.end()) return &it->second;
  CachedListing listing;
  if (!ListInto(folder, listing)) return nullptr;
  return &cache.emplace(key, std::move(listing)).first->second;
}

// Whether `a` and `b` are the same name but for ASCII letter case.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The names of `folder` as the system lists them, each ended by a NUL;
// false when the folder cannot be listed (or not to its end).
bool ListNames(const std::filesystem::path& folder, std::string& names) {
  names.clear();
  return ListFolder(folder, [&names](const FolderEntry& e) {
    names += e.name();
    names += '\0';
  });
}

// The first of `names` (as ListNames gives them) that matches `part`
// ignoring case, or "".
std::string FirstIgnoringCase(std::string_view names, std::string_view part) {
  for (size_t at = 0; at < names.size();) {
    const size_t end = names.find('\0', at);
    const std::string_view name = names.substr(at, end - at);
    if (SameIgnoringCase(name, part)) return std::string(name);
    at = end + 1;
  }
  return {};
}

// Outside a trusted run, the listings of the folders that did not hold a
// name as written, each kept only while its folder is unchanged: every
// lookup compares the folder's identity and its modification and change
// times with those taken just before the listing was, and lists it again
// when they differ. Any entry made, removed or renamed in a folder changes
// those times, unless within the same tick of the clock the file system
// stamps them with: a listing is kept only when that clock, read before the
// folder's times were taken, had moved on since the folder's last change
// (StampedBefore). Every change made after that reading, during the listing
// or after it, is then stamped later than the kept times.
struct CheckedListing {
  std::string names;  // as ListNames gives them
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
};

std::unordered_map<std::string, CheckedListing>& CheckedListings() {
  static std::unordered_map<std::string, CheckedListing> cache;
  return cache;
}

// The clock file systems stamp their changes with.
timespec StampClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether a change stamped from `now` on (the system's coarse clock, the one
// file systems stamp changes with) surely gets a later time than `stamp`.
// A stamp of whole seconds comes from a file system that keeps whole
// seconds, or two: it must be more than two seconds old.
bool StampedBefore(const timespec& stamp, const timespec& now) {
  if (stamp.tv_nsec == 0) return stamp.tv_sec + 2 < now.tv_sec;
  return stamp.tv_sec < now.tv_sec || (stamp.tv_sec == now.tv_sec && stamp.tv_nsec < now.tv_nsec);
}

// The entry of `folder` whose name matches `part` ignoring case (the first
// one listed), or "" when there is none or the folder cannot be listed: the
// name is then taken as written.
std::string FindIgnoringCase(const std::filesystem::path& folder, const std::string& part) {
  const timespec now = StampClock();
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return {};
  auto& cache = CheckedListings();
  const std::string key = FolderKey(folder);
  auto it = cache.find(key);
  if (it != cache.end()) {
    const CheckedListing& kept = it->second;
    if (kept.device == st.st_dev && kept.inode == st.st_ino && SameTime(kept.modified, st.st_mtim) &&
        SameTime(kept.changed, st.st_ctim))
      return FirstIgnoringCase(kept.names, part);
    cache.erase(it);
  }
  CheckedListing listing;
  if (!ListNames(folder, listing.names)) return {};
  std::string found = FirstIgnoringCase(listing.names, part);
  if (StampedBefore(st.st_mtim, now) && StampedBefore(st.st_ctim, now)) {
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
    listing.changed = st.st_ctim;
    cache.emplace(key, std::move(listing));
  }
  return found;
}

}  // namespace

std::filesystem::path ResolveInFolder(const std::filesystem::path& base, std::string_view relative) {
  std::filesystem::path current = base;
  size_t start = 0;
  bool lost = false;  // once a component is missing, the rest is taken as written
  while (start <= relative.size()) {
    size_t sep = relative.find_first_of("/\\", start);
    size_t end = sep == std::string_view::npos ? relative.size() : sep;
    std::string part(relative.substr(start, end - start));
    if (!part.empty() && part != ".") {
      std::filesystem::path exact = current / part;
      std::error_code ec;
      const CachedListing* trusted = lost ? nullptr : TrustedListing(current);
      if (trusted != nullptr && !trusted->caseVariants) {
        auto it = trusted->names.find(LowerAscii(part));
        if (it == trusted->names.end()) {
          lost = true;
          current = exact;
        } else {
          current = current / it->second.name;
        }
      } else if (lost || std::filesystem::exists(exact, ec)) {
        current = exact;
      } else {
        std::string found = FindIgnoringCase(current, part);
        if (found.empty()) {
          lost = true;
          current = exact;
        } else {
          current = current / found;
        }
      }
    }
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  return current;
}

void NoteFileCreated(const std::filesystem::path& file) {
  auto& cache = Listings();  // empty outside a trusted run
  auto it = cache.find(FolderKey(file.parent_path()));
  if (it == cache.end()) return;  // not listed yet: the first lookup lists it
  CachedListing& entry = it->second;
  const std::string name = file.filename().string();
  auto [at, added] = entry.names.try_emplace(LowerAscii(name), ListedName{name, false, true});
  if (!added && at->second.name != name) entry.caseVariants = true;
}

void NoteFileRemoved(const std::filesystem::path& file) {
  auto& cache = Listings();
  auto it = cache.find(FolderKey(file.parent_path()));
  if (it == cache.end()) return;
  const std::string name = file.filename().string();
  auto at = it->second.names.find(LowerAscii(name));
  if (at != it->second.names.end() && at->second.name == name) it->second.names.erase(at);
}

TrustedListings::TrustedListings() { ++TrustDepth(); }

// Every listing is dropped when the outermost scope ends: the next run lists
// its folders again.
TrustedListings::~TrustedListings() {
  if (--TrustDepth() > 0) return;
  Listings().clear();
}

KnownEntry KnownInListing(const std::filesystem::path& file) {
  const CachedListing* listing = TrustedListing(file.parent_path());
  if (listing == nullptr || listing->caseVariants) return KnownEntry::kUnknown;
  const std::string name = file.filename().string();
  auto it = listing->names.find(LowerAscii(name));
  if (it == listing->names.end() || it->second.name != name) return KnownEntry::kAbsent;
  if (!it->second.typeKnown) return KnownEntry::kUnknown;
  return it->second.folder ? KnownEntry::kFolder : KnownEntry::kFile;
}

FolderIndex::FolderIndex(const std::filesystem::path& folder) : folder_(folder) {
  const bool listed = ListFolder(folder, [this](const FolderEntry& e) {
    names_.emplace(LowerAscii(e.name()), std::string(e.name()));  // the first entry of a name wins
  });
  if (!listed) listing_ = ReadResult::FromErrno();
}

std::filesystem::path FolderIndex::Resolve(std::string_view name) const {
  if (!listing_) return ResolveInFolder(folder_, name);  // asks the file system name by name
  auto it = names_.find(LowerAscii(name));
  return folder_ / (it == names_.end() ? std::string(name) : it->second);
}

std::vector<std::string> FolderIndex::LowerNames() const {
  std::vector<std::string> out;
  out.reserve(names_.size());
  for (const auto& entry : names_) out.push_back(entry.first);
  return out;
}

}  // namespace konshu
