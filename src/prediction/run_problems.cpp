#include "prediction/run_problems.h"

#include <algorithm>

#include "common/codec.h"
#include "common/replacefile.h"

namespace konshu {

void NoteFailedFile(RunProblems& problems, std::string name) {
  std::vector<std::string>& failed = problems.failedFiles;
  if (std::find(failed.begin(), failed.end(), name) == failed.end()) failed.push_back(std::move(name));
}

bool WriteRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                  RunProblems& problems) {
  const WriteResult written = ReplaceFileWhole(path, bytes);
  if (written) return true;
  NoteFailedFile(problems, std::string(name) + Utf8ToCp932(written.Note()));
  return false;
}

void AppendRunFile(StartedFiles& started, const std::filesystem::path& path, std::string_view bytes,
                   std::string_view name, RunProblems& problems) {
  if (started.Append(path, bytes)) return;
  NoteFailedFile(problems, std::string(name) + Utf8ToCp932(FailureNote(started.Error(path))));
}

}  // namespace konshu
