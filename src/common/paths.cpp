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
// own new files (NoteFileCreated).
struct CachedListing {
  std::filesystem::file_time_type mtime;
  std::unordered_map<std::string, std::string> names;
  bool listed = false;
};

std::unordered_map<std::string, CachedListing>& Listings() {
  static std::unordered_map<std::string, CachedListing> cache;
  return cache;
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

// The entry of `folder` whose name matches `part` ignoring case, or "".
std::string FindIgnoringCase(const std::filesystem::path& folder, const std::string& part) {
  std::error_code ec;
  auto mtime = std::filesystem::last_write_time(folder, ec);
  if (ec) return {};
  CachedListing& entry = Listings()[folder.lexically_normal().string()];
  if (!entry.listed || entry.mtime != mtime) {
    entry.names = ListFolder(folder);
    entry.mtime = mtime;
    entry.listed = true;
  }
  auto it = entry.names.find(LowerAscii(part));
  return it == entry.names.end() ? std::string() : it->second;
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
      if (lost || std::filesystem::exists(exact, ec)) {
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
  const std::filesystem::path folder = file.parent_path();
  auto it = cache.find(folder.lexically_normal().string());
  if (it == cache.end() || !it->second.listed) return;  // not listed yet: the next lookup lists it
  std::error_code ec;
  const auto mtime = std::filesystem::last_write_time(folder, ec);
  if (ec) {
    cache.erase(it);
    return;
  }
  const std::string name = file.filename().string();
  it->second.names.emplace(LowerAscii(name), name);
  it->second.mtime = mtime;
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
