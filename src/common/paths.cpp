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

// Listings of the folders looked up so far, each kept while the folder's
// modification time stays the same, or brought up to date by the program's
// own new files (NoteFileCreated). While listings are trusted, a listing is
// kept without looking at the folder's time.
struct ListedName {
  std::string name;     // as on disk
  bool folder = false;  // a folder (or a link to one)
};

struct CachedListing {
  std::filesystem::file_time_type mtime;  // min(): to be listed again once no longer trusted
  std::unordered_map<std::string, ListedName> names;  // lower case -> entry
  bool listed = false;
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

std::unordered_map<std::string, std::string> ListFolder(const std::filesystem::path& folder) {
  std::unordered_map<std::string, std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), endIt; !ec && it != endIt; it.increment(ec)) {
    std::string name = it->path().filename().string();
    names.emplace(LowerAscii(name), name);  // the first entry of a name wins
  }
  return names;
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
    auto [at, added] = entry.names.try_emplace(LowerAscii(name), ListedName{name, isFolder});
    if (!added) entry.caseVariants = true;  // the first entry of a name wins
  }
  entry.listed = true;
  return true;
}

// The kept listing of `folder` to be taken as it is, listed now if it was not
// yet; null when listings are not trusted or the folder cannot be listed.
CachedListing* TrustedListing(const std::filesystem::path& folder) {
  if (TrustDepth() == 0) return nullptr;
  auto& cache = Listings();
  const std::string key = FolderKey(folder);
  auto it = cache.find(key);
  if (it != cache.end() && it->second.listed) return &it->second;
  CachedListing& entry = cache[key];
  entry.mtime = std::filesystem::file_time_type::min();
  if (!ListInto(folder, entry)) {
    cache.erase(key);
    return nullptr;
  }
  return &entry;
}

// The entry of `folder` whose name matches `part` ignoring case, or "".
std::string FindIgnoringCase(const std::filesystem::path& folder, const std::string& part) {
  std::error_code ec;
  auto mtime = std::filesystem::last_write_time(folder, ec);
  if (ec) return {};
  CachedListing& entry = Listings()[FolderKey(folder)];
  if (!entry.listed || entry.mtime != mtime) {
    ListInto(folder, entry);
    entry.mtime = mtime;
    entry.listed = true;
  }
  auto it = entry.names.find(LowerAscii(part));
  return it == entry.names.end() ? std::string() : it->second.name;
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
  auto& cache = Listings();
  auto it = cache.find(FolderKey(file.parent_path()));
  if (it == cache.end() || !it->second.listed) return;  // not listed yet: the next lookup lists it
  CachedListing& entry = it->second;
  if (TrustDepth() > 0) {
    entry.mtime = std::filesystem::file_time_type::min();
  } else {
    std::error_code ec;
    entry.mtime = std::filesystem::last_write_time(file.parent_path(), ec);
    if (ec) {
      cache.erase(it);
      return;
    }
  }
  const std::string name = file.filename().string();
  auto [at, added] = entry.names.try_emplace(LowerAscii(name), ListedName{name, false});
  if (!added && at->second.name != name) entry.caseVariants = true;
}

void NoteFileRemoved(const std::filesystem::path& file) {
  auto& cache = Listings();
  auto it = cache.find(FolderKey(file.parent_path()));
  if (it == cache.end() || !it->second.listed) return;
  const std::string name = file.filename().string();
  auto at = it->second.names.find(LowerAscii(name));
  if (at != it->second.names.end() && at->second.name == name) it->second.names.erase(at);
}

TrustedListings::TrustedListings() { ++TrustDepth(); }

// The listings kept on trust alone are dropped when the outermost scope
// ends: the next lookup lists their folders again.
TrustedListings::~TrustedListings() {
  if (--TrustDepth() > 0) return;
  auto& cache = Listings();
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.mtime == std::filesystem::file_time_type::min()) it = cache.erase(it);
    else ++it;
  }
}

KnownEntry KnownInListing(const std::filesystem::path& file) {
  const CachedListing* listing = TrustedListing(file.parent_path());
  if (listing == nullptr || listing->caseVariants) return KnownEntry::kUnknown;
  const std::string name = file.filename().string();
  auto it = listing->names.find(LowerAscii(name));
  if (it == listing->names.end() || it->second.name != name) return KnownEntry::kAbsent;
  return it->second.folder ? KnownEntry::kFolder : KnownEntry::kFile;
}

FolderIndex::FolderIndex(const std::filesystem::path& folder) : folder_(folder), names_(ListFolder(folder)) {}

std::filesystem::path FolderIndex::Resolve(std::string_view name) const {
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
