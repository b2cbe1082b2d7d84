#include "prediction/started_files.h"

#include "common/paths.h"
#include "common/recordfile.h"

namespace konshu {

StartedFiles::Started StartedFiles::Start(const std::filesystem::path& file) {
  auto [it, isNew] = entries_.try_emplace(Key(file));
  Entry& entry = it->second;
  if (isNew) {
    entry.file = file;
    entry.replacement = std::make_unique<FileReplacement>(file);
    entry.failed = !WriteFileBytes(entry.replacement->temporary(), "");
    NoteFileCreated(entry.replacement->temporary());
  }
  return {entry.replacement->temporary(), isNew};
}

bool StartedFiles::Contains(const std::filesystem::path& file) const { return entries_.count(Key(file)) != 0; }

std::filesystem::path StartedFiles::Current(const std::filesystem::path& file) const {
  auto it = entries_.find(Key(file));
  return it == entries_.end() ? file : it->second.replacement->temporary();
}

void StartedFiles::Failed(const std::filesystem::path& file) {
  auto it = entries_.find(Key(file));
  if (it != entries_.end()) it->second.failed = true;
}

std::vector<std::filesystem::path> StartedFiles::Commit() {
  std::vector<std::filesystem::path> kept;
  for (auto& [key, entry] : entries_) {
    if (entry.failed) {
      entry.replacement->Abandon();
      kept.push_back(entry.file);
    } else if (!entry.replacement->Commit()) {
      kept.push_back(entry.file);
    }
  }
  entries_.clear();
  return kept;
}

}  // namespace konshu
