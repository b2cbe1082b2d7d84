// Times the three web writers of step 6 (race page, day blocks, day print
// page) inside the prediction run itself: step 6 runs RUNS times in the
// application folder with the program's own writers, the web writers each
// wrapped by a steady clock. Per run the time of the three together is
// divided by the races written; the medians over the runs are printed:
//   races N
//   per_race_ms X          (the three writers together)
//   per_race_cpu_ms X      (the same in the thread's processor time, which
//                           a loaded machine does not stretch)
//   race_page_ms X, day_blocks_ms X, print_page_ms X   (each alone, per race)
//   closing <the run's closing text>
// Usage: konshu-bench-web FOLDER RUNS
#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/appfolder.h"
#include "common/reporter.h"
#include "timed_writers.h"
#include "timing.h"
#include "prediction/run.h"
#include "writers/standard_writers.h"

using namespace konshu;
using bench::Median;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: konshu-bench-web FOLDER RUNS\n");
    return 2;
  }
  AppFolder::Set(argv[1]);
  const int runs = std::max(1, std::atoi(argv[2]));
  constexpr WriterSlot kWeb[] = {WriterSlot::RacePage, WriterSlot::DayBlocks, WriterSlot::DayPrintPage};
  std::vector<double> together, cpu, alone[3];
  size_t races = 0;
  std::string closing;
  for (int run = 0; run < runs; ++run) {
    WriterSlots slots = StandardWriterSlots();
    std::map<WriterSlot, bench::WriterTime> times;
    bench::TimeWriters(slots, {std::begin(kWeb), std::end(kWeb)}, times);
    PredictionsState state;
    NullReporter reporter;
    const PredictionsRunResult result = RunPredictions(state, reporter, slots);
    closing = result.closing.Text();
    races = static_cast<size_t>(state.webFiles.racePagesWritten);
    if (races == 0) {
      std::fprintf(stderr, "no race page written: %s\n", closing.c_str());
      return 1;
    }
    double sum = 0;
    for (size_t w = 0; w < 3; ++w) {
      const double ms = times[kWeb[w]].WallMs() / static_cast<double>(races);
      alone[w].push_back(ms);
      sum += ms;
    }
    together.push_back(sum);
    double cpuMs = 0;
    for (const auto& [slot, time] : times) cpuMs += time.cpuMs;
    cpu.push_back(cpuMs / static_cast<double>(races));
  }
  std::printf("races %zu\nper_race_ms %.4f\nper_race_cpu_ms %.4f\nrace_page_ms %.4f\nday_blocks_ms %.4f\nprint_page_ms %.4f\nclosing %s\n",
              races, Median(together), Median(cpu), Median(alone[0]), Median(alone[1]), Median(alone[2]), closing.c_str());
  return 0;
}
