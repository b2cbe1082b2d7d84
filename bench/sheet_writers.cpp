// Times the race-card sheet and hit-record writers (slots 1 and 2) inside a
// whole step 6 on a prepared application folder: the run goes as the
// command line runs it, and a steady clock is read around each call of the
// two writers. Prints "races N", "card_ms X", "hit_ms Y" and "per_race_ms Z"
// (the two writers together, per race) and the run's closing text.
// Usage: konshu-bench-sheets FOLDER
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/paths.h"
#include "common/reporter.h"
#include "prediction/run.h"
#include "prediction/state.h"
#include "writers/standard_writers.h"

namespace {

using Clock = std::chrono::steady_clock;

// The writer of `slot` with the time of each call added to `total`.
konshu::RaceWriter Timed(const konshu::RaceWriter& writer, Clock::duration& total) {
  return [writer, &total](konshu::PredictionsState& state, const std::filesystem::path& app) {
    const auto start = Clock::now();
    try {
      writer(state, app);
    } catch (...) {
      total += Clock::now() - start;
      throw;
    }
    total += Clock::now() - start;
  };
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  konshu::AppFolder::Set(argv[1]);
  konshu::WriterSlots slots = konshu::StandardWriterSlots();
  Clock::duration card{}, hit{};
  slots.Set(konshu::WriterSlot::RaceCardSheet, Timed(slots.Get(konshu::WriterSlot::RaceCardSheet), card));
  slots.Set(konshu::WriterSlot::HitRecord, Timed(slots.Get(konshu::WriterSlot::HitRecord), hit));
  konshu::PredictionsState state;
  konshu::NullReporter reporter;
  const konshu::PredictionsRunResult r = konshu::RunPredictions(state, reporter, slots);
  const int races = state.RaceCount;
  std::printf("races %d\ncard_ms %.4f\nhit_ms %.4f\nper_race_ms %.4f\nclosing %s\n", races, Ms(card), Ms(hit),
              races > 0 ? Ms(card + hit) / races : 0.0, r.closingText.c_str());
  return 0;
}
