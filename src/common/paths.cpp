#include "common/paths.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace konshu {
namespace {

std::string& Kept() {
  static std::string folder;
  return folder;
}

std::string WithSeparator(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Listings of the folders looked up while a run trusts them
// (TrustedListings): each taken at the folder's first lookup in that run,
// brought up to date by the run's own new and removed files, and dropped
// when the run ends. Outside such a run no listing is kept: a name that is
// not there as written lists its folder at each lookup, so a file another
// program made in the meantime is always seen.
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

// Lists `folder`: false when it cannot be listed (or not to its end).
bool ListFolder(const std::filesystem::path& folder, std::unordered_map<std::string, std::string>& names) {
  names.clear();
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return false;
  for (std::filesystem::directory_iterator endIt; it != endIt; it.increment(ec)) {
    if (ec) return false;
    std::string name = it->path().filename().string();
    names.emplace(LowerAscii(name), name);  // the first entry of a name wins
  }
  return !ec;
}

// Lists `folder` into `entry`; false when the folder cannot be listed.
bool ListInto(const std::filesystem::path& folder, CachedListing& entry) {
  entry.names.clear();
  entry.caseVariants = false;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return false;
  for (std::filesystem::directory_iterator endIt; it != endIt; it.increment(ec)) {
    if (ec) return false;
    std::string name = it->path().filename().string();
    std::error_code typeEc;
    const bool isFolder = it->is_directory(typeEc);
    auto [at, added] = entry.names.try_emplace(LowerAscii(name), ListedName{name, isFolder, !typeEc});
    if (!added) entry.caseVariants = true;  // the first entry of a name wins
  }
  return !ec;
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

// The entry of `folder` whose name matches `part` ignoring case (the first
// one listed), or "" when there is none or the folder cannot be listed: the
// name is then taken as written.
std::string FindIgnoringCase(const std::filesystem::path& folder, const std::string& part) {
  const std::string lower = LowerAscii(part);
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return {};
  for (std::filesystem::directory_iterator endIt; it != endIt; it.increment(ec)) {
    if (ec) return {};
    std::string name = it->path().filename().string();
    if (name.size() == lower.size() && LowerAscii(name) == lower) return name;
  }
  return {};
}

}  // namespace

void AppFolder::Set(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(folder, ec);
  if (ec) abs = folder;
  Kept() = WithSeparator(abs.lexically_normal().string());
}

const std::string& AppFolder::Get() {
  if (Kept().empty()) Kept() = ExecutableFolder();
  return Kept();
}

std::string AppFolder::ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return WithSeparator(std::filesystem::current_path().string());
  return WithSeparator(exe.parent_path().string());
}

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
  listed_ = ListFolder(folder, names_);
}

std::filesystem::path FolderIndex::Resolve(std::string_view name) const {
  if (!listed_) return ResolveInFolder(folder_, name);  // asks the file system name by name
  auto it = names_.find(LowerAscii(name));
  return folder_ / (it == names_.end() ? std::string(name) : it->second);
}

std::vector<std::string> FolderIndex::LowerNames() const {
  std::vector<std::string> out;
  out.reserve(names_.size());
  for (const auto& entry : names_) out.push_back(entry.first);
  return out;
}

std::filesystem::path AppFile(std::string_view relative) { return ResolveInFolder(AppFolder::Get(), relative); }

std::string SafeFileNamePart(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') continue;
    out += c;
  }
  if (out == "." || out == "..") out.clear();
  return out;
}

}  // namespace konshu
