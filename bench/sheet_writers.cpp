// Times the race-card sheet and hit-record writers (slots 1 and 2) inside a
// whole step 6 on a prepared application folder: the run goes as the
// command line runs it, and a steady clock is read around each call of the
// two writers. Prints "races N", "card_ms X", "hit_ms Y" and "per_race_ms Z"
// (the two writers together, per race), "per_race_cpu_ms C" (the processor
// time of the same calls, which a busy machine does not inflate) and the
// run's closing text.
// Usage: konshu-bench-sheets FOLDER
#include <cstdio>
#include <map>

#include "common/appfolder.h"
#include "common/reporter.h"
#include "prediction/run.h"
#include "prediction/state.h"
#include "timed_writers.h"
#include "writers/standard_writers.h"

using namespace konshu;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  AppFolder::Set(argv[1]);
  WriterSlots slots = StandardWriterSlots();
  std::map<WriterSlot, bench::WriterTime> times;
  bench::TimeWriters(slots, {WriterSlot::RaceCardSheet, WriterSlot::HitRecord}, times);
  PredictionsState state;
  NullReporter reporter;
  const PredictionsRunResult r = RunPredictions(state, reporter, slots);
  const int races = state.RaceCount;
  const bench::WriterTime& card = times[WriterSlot::RaceCardSheet];
  const bench::WriterTime& hit = times[WriterSlot::HitRecord];
  std::printf("races %d\ncard_ms %.4f\nhit_ms %.4f\nper_race_ms %.4f\nper_race_cpu_ms %.4f\nclosing %s\n", races,
              card.WallMs(), hit.WallMs(), races > 0 ? (card.WallMs() + hit.WallMs()) / races : 0.0,
              races > 0 ? (card.cpuMs + hit.cpuMs) / races : 0.0, r.closing.Text().c_str());
  return 0;
}
