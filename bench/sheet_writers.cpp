// Times the race-card sheet and hit-record writers (slots 1 and 2) inside a
// whole step 6 on a prepared application folder: the run goes as the
// command line runs it, and a steady clock is read around each call of the
// two writers. Prints "races N", "card_ms X", "hit_ms Y" and "per_race_ms Z"
// (the two writers together, per race), "per_race_cpu_ms C" (the processor
// time of the same calls, which a busy machine does not inflate) and the
// run's closing text.
// Usage: konshu-bench-sheets FOLDER
#include <chrono>
#include <ctime>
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

// The processor time of this process in milliseconds.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The writer with the time of each call added to `total` and its processor
// time to `cpu`.
konshu::RaceWriter Timed(const konshu::RaceWriter& writer, Clock::duration& total, double& cpu) {
  return [writer, &total, &cpu](konshu::PredictionsState& state, const std::filesystem::path& app) {
    const auto start = Clock::now();
    const double cpuStart = CpuMs();
    auto stop = [&] {
      total += Clock::now() - start;
      cpu += CpuMs() - cpuStart;
    };
    try {
      writer(state, app);
    } catch (...) {
      stop();
      throw;
    }
    stop();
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
  double cpu = 0;
  slots.Set(konshu::WriterSlot::RaceCardSheet, Timed(slots.Get(konshu::WriterSlot::RaceCardSheet), card, cpu));
  slots.Set(konshu::WriterSlot::HitRecord, Timed(slots.Get(konshu::WriterSlot::HitRecord), hit, cpu));
  konshu::PredictionsState state;
  konshu::NullReporter reporter;
  const konshu::PredictionsRunResult r = konshu::RunPredictions(state, reporter, slots);
  const int races = state.RaceCount;
  std::printf("races %d\ncard_ms %.4f\nhit_ms %.4f\nper_race_ms %.4f\nper_race_cpu_ms %.4f\nclosing %s\n", races,
              Ms(card), Ms(hit), races > 0 ? Ms(card + hit) / races : 0.0, races > 0 ? cpu / races : 0.0,
              r.closingText.c_str());
  return 0;
}
