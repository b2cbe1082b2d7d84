// Times the sheet-variant and export writers of step 6 (PC sheet, twi
// sheet, the two win/place sheets, win tickets, external index line) inside
// a whole prediction run over a prepared application folder: every writer
// call is timed with a steady clock and in the thread's processor time.
// Prints "races N", "per_race_ms X" (the six writers together, per race),
// "per_race_cpu_ms C" (the same in processor time), and each writer's time
// per race.
// Usage: konshu-bench-exports APPFOLDER
#include <cstdio>
#include <map>

#include "common/appfolder.h"
#include "common/reporter.h"
#include "prediction/run.h"
#include "timed_writers.h"
#include "writers/standard_writers.h"

using namespace konshu;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s APPFOLDER\n", argv[0]);
    return 2;
  }
  AppFolder::Set(argv[1]);
  WriterSlots slots = StandardWriterSlots();
  std::map<WriterSlot, bench::WriterTime> times;
  bench::TimeWriters(slots,
                     {WriterSlot::PcSheet, WriterSlot::TwiSheet, WriterSlot::WinPlaceSheet, WriterSlot::WinPlaceSheet2,
                      WriterSlot::TanshoTickets, WriterSlot::ExternalIndexLine},
                     times);
  PredictionsState state;
  NullReporter reporter;
  const PredictionsRunResult result = RunPredictions(state, reporter, slots);
  if (!result.problems.Empty()) std::fprintf(stderr, "%s\n", result.closing.Text().c_str());
  const double races = state.RaceCount > 0 ? state.RaceCount : 1;
  double total = 0, cpu = 0;
  for (const auto& [slot, time] : times) {
    std::printf("%s_ms %.4f\n", std::string(WriterSlotName(slot)).c_str(), time.WallMs() / races);
    total += time.WallMs();
    cpu += time.cpuMs;
  }
  std::printf("races %d\nper_race_ms %.4f\nper_race_cpu_ms %.4f\n", state.RaceCount, total / races, cpu / races);
  return 0;
}
