#pragma once
// Finding a file in a folder without regard to letter case, from listings
// of the folder: those a job that alone writes the application folder keeps
// for its run, those kept outside a run while the folder is unchanged, and
// the index of one folder a job that makes many files in it takes.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/fileresult.h"

namespace konshu {

// Resolves `relative` (components separated by '/' or '\') under `base`,
// matching each component without regard to ASCII letter case. A component
// that exists with exactly that name is taken as it is; otherwise the first
// entry whose name matches ignoring case; otherwise the name as written (so
// the result can be used to create the file).
std::filesystem::path ResolveInFolder(const std::filesystem::path& base, std::string_view relative);

// Tells the listing the current trusted run took of its folder (if any)
// that this program has just made `file` (or put it in place): the listing
// takes the name in, instead of the folder being listed again at the next
// lookup. A job that creates many files one at a time in a growing folder
// so names each in the time of one lookup. Outside a trusted run no listing
// is kept and this does nothing.
void NoteFileCreated(const std::filesystem::path& file);
// Tells the listing of its folder that this program removed `file`.
void NoteFileRemoved(const std::filesystem::path& file);

// One run of a job that alone writes the application folder: while it goes
// on, a folder is listed once, at its first lookup in the run, then brought
// up to date only by the job's own NoteFileCreated and NoteFileRemoved, and
// a name is resolved from the listing without asking the file system first.
// A file another program makes in the meantime is seen only after the run.
// Every listing is dropped when the outermost scope ends: a listing is
// trusted only inside the run that took it, so a file added between runs (or
// while a window is open) is seen by the next. Outside a run a listing is
// used only while its folder's times show it unchanged since.
// Scopes may nest.
class TrustedListings {
 public:
  TrustedListings();
  ~TrustedListings();
  TrustedListings(const TrustedListings&) = delete;
  TrustedListings& operator=(const TrustedListings&) = delete;
};

// What the kept listing of its folder says of `file` while listings are
// trusted: not there, a plain file (or anything but a folder), or a folder.
// Unknown when listings are not trusted, the folder cannot be listed, the
// entry's kind could not be told, or the folder holds names that differ only
// in letter case.
enum class KnownEntry { kUnknown, kAbsent, kFile, kFolder };
KnownEntry KnownInListing(const std::filesystem::path& file);

// The entries of one folder by their names without regard to ASCII letter
// case, from one listing. For a job that looks up or creates many files in
// one folder: a name not in the listing resolves to the name as written.
// When the folder cannot be listed, each name is looked up on its own
// (ResolveInFolder).
class FolderIndex {
 public:
  explicit FolderIndex(const std::filesystem::path& folder);
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path Resolve(std::string_view name) const;
  // Every name of the listing in lower case, in no particular order.
  std::vector<std::string> LowerNames() const;
  // Whole when the folder was listed; absent when there is no such folder;
  // otherwise unreadable, with the system's reason (anything but a folder,
  // refused, no descriptor left): a job that goes by what the folder holds
  // then knows it does not know.
  ReadResult listing() const { return listing_; }

 private:
  std::filesystem::path folder_;
  std::unordered_map<std::string, std::string> names_;  // lower case -> name on disk
  ReadResult listing_;
};

}  // namespace konshu
