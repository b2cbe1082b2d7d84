#pragma once
// The scratch window CHUSIRIALTIME short of painting: the cancellations of
// the race days taken into the week's sorted files.
//
//   0B12 of the last race dates -> RARIALTIME.dat, SERIALTIME.dat, HRRIALTIME.dat (appended)
//   kind "9" records of RARIALTIME.dat / SERIALTIME.dat
//       -> written over every record with the same key in RATHISWEEKNNEWd.dat / SETHISWEEKNNEWd.dat
//   RATHISWEEKNNEW.dat, SETHISWEEKNNEW.dat := the working copies without kinds "1" and "9"
//   the per-horse files rebuilt from SETHISWEEKNNEW.dat
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/jvlink.h"
#include "acquisition/realtime.h"
#include "acquisition/structure.h"
#include "common/reporter.h"

namespace konshu {

struct ScratchWindowTexts {
  std::string caption;      // "中止処理 Ver.2024.6.29Z"
  std::string closeButton;  // "触れないで"
  std::string text1;        // "Text1"
};
ScratchWindowTexts ScratchWindowInitialTexts();

inline constexpr std::string_view kScratchStartText = "中止処理中。。";
inline constexpr std::string_view kScratchEndText =
    "中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。";

// Cancellation keys: racecourse, year, meeting, day, race (12 characters);
// a runner's adds its horse number (14).
std::string RaceCancellationKey(std::string_view raceRecord);
std::string RunnerCancellationKey(std::string_view runnerRecord);

struct ScratchResult {
  std::vector<std::string> dates;
  DayFetchResult days;
  std::vector<std::string> cancelledRaces;    // keys of the kind "9" race records taken in
  std::vector<std::string> cancelledRunners;  // keys of the kind "9" runner records taken in
  int64_t raceRecordsOverwritten = 0;
  int64_t runnerRecordsOverwritten = 0;
  int64_t racesKept = 0;    // records of the rebuilt RATHISWEEKNNEW.dat
  int64_t runnersKept = 0;  // records of the rebuilt SETHISWEEKNNEW.dat
  std::string failedStep;   // "" when every step ran; else the step that ended the job (and why, when refused)
  HorseFilesResult horseFiles;

  ClosingText closing;      // Text1 at the end

  // A message or the closing text reported a failure.
  bool Failed() const { return closing.Failed(); }
};

// The inputs the job is built from: RATHISWEEKNNEW.dat (the race dates)
// and the working copy RATHISWEEKNNEWd.dat, which it cannot do without
// (absent or empty, the sorted race file would be rebuilt empty), the
// working copy SETHISWEEKNNEWd.dat, which may be empty (no runner yet) but
// not absent, and the day fetch's files, which it may do without. The
// horse list of the per-horse files is that rebuild's own input.
const InputTable& ScratchInputs();

// The job: race dates, the day fetch, the cancelled races and runners, the
// two rebuilds and the per-horse files. A step that fails ends the job and
// is named in the result. `softwareId` is the one the week odds use.
ScratchResult RunScratchProcessing(JvLink& jv, Reporter& reporter, std::string_view softwareId);

// The window's load step: "Text1" := the start text, the job, the end text.
ScratchResult InitScratchWindow(JvLink& jv, Reporter& reporter, std::string_view softwareId);

// summary: lines (races and records per date, cancelled races and runners by key).
std::vector<std::string> ScratchSummaryLines(const ScratchResult& r);

}  // namespace konshu
