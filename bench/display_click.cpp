// Times the race display: the prediction run once in the application
// folder, then a click on every race through the display models and the
// history of every horse of every race.
//
//   konshu-bench-display FOLDER RUNS
//       prints "races N", "click_median_ms X", "horses H" and
//       "history_median_ms Y" (medians over RUNS passes), and
//       "click_cpu_median_ms" and "history_cpu_median_ms", the same in
//       processor time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "timing.h"
#include "common/appfolder.h"
#include "common/reporter.h"
#include "display/horse_history.h"
#include "display/race_display.h"
#include "prediction/run.h"

using namespace konshu;

using bench::Median;
using bench::Ms;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: konshu-bench-display FOLDER RUNS\n");
    return 2;
  }
  AppFolder::Set(argv[1]);
  const int runs = std::max(1, std::atoi(argv[2]));
  PredictionsState state;
  NullReporter reporter;
  RunPredictions(state, reporter, WriterSlots{});
  RaceDisplayState display = StartRaceDisplay(state);
  std::vector<double> clicks, histories, clickCpu, historyCpu;
  size_t horses = 0;
  for (int run = 0; run < runs; ++run) {
    horses = 0;
    for (size_t i = 0; i < state.List1Items.size(); ++i) {
      const double cpuA = bench::ThreadCpuMs();
      const auto a = std::chrono::steady_clock::now();
      ShowSelectedRace(state, display, static_cast<int>(i));
      clicks.push_back(Ms(a, std::chrono::steady_clock::now()));
      clickCpu.push_back(bench::ThreadCpuMs() - cpuA);
      for (int h = 1; h <= state.HorseCount; ++h) {
        const double cpuB = bench::ThreadCpuMs();
        const auto b = std::chrono::steady_clock::now();
        const GridModel g = LoadHorseHistory(display.factorGrid.Text(h, 6));
        histories.push_back(Ms(b, std::chrono::steady_clock::now()));
        historyCpu.push_back(bench::ThreadCpuMs() - cpuB);
        ++horses;
        if (g.columns() < 2) std::fprintf(stderr, "race %zu horse %d: no history\n", i + 1, h);
      }
    }
  }
  std::printf("races %zu\nclick_median_ms %.3f\nhorses %zu\nhistory_median_ms %.3f\n", state.List1Items.size(),
              Median(clicks), horses, Median(histories));
  std::printf("click_cpu_median_ms %.3f\nhistory_cpu_median_ms %.3f\n", Median(clickCpu), Median(historyCpu));
  return 0;
}
