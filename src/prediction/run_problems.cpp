/*
 * Records a run's file problems in its notes: files not written go under failed files once each,
 * with the system's reason, and unreadable inputs go under unread files and may mark the run to
 * stop. Whole-file writes and appends to started files report failure through the same note.
 */
#include "prediction/run_problems.h"

#include <algorithm>
#include <cerrno>

#include "common/codec.h"
#include "common/notes.h"
#include "common/replacefile.h"

namespace konshu {

void NoteFailedFile(RunProblems& problems, std::string_view name) {
  problems.notes.AddOnce(run_notes::kFailedFiles, Cp932ToUtf8(name));
}

// A whole read, or an absent input that is not needed, notes nothing; a needed input or a
// descriptor shortage also stops the run.
void NoteUnreadInput(RunProblems& problems, std::string_view name, const ReadResult& read, bool needed) {
  if (read.whole() || (read.absent() && !needed)) return;
  problems.notes.Add(run_notes::kUnreadFiles, std::string(name) + read.Note());
  if (needed || IsDescriptorShortage(read.error())) problems.unreadInputStops = true;
}

bool WriteRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                  RunProblems& problems) {
  const WriteResult written = ReplaceFileWhole(path, bytes);
  if (written) return true;
  NoteFailedFile(problems, std::string(name) + Utf8ToCp932(written.Note()));
  return false;
}

// The note takes its reason from started.Result(path), the result kept for that path.
void AppendRunFile(StartedFiles& started, const std::filesystem::path& path, std::string_view bytes,
                   std::string_view name, RunProblems& problems) {
  if (const WriteResult written = started.Append(path, bytes); written) return;
  NoteFailedFile(problems, std::string(name) + Utf8ToCp932(started.Result(path).Note()));
}

}  // namespace konshu
