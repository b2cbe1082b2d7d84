// Times a click on the race list through the predictions window, offscreen:
// the race shown through the display models, the seven pages' views
// refreshed and the open page painted. Step 6 runs once in the window first.
//
//   konshu-bench-display-view FOLDER RUNS
//       prints "view_click_median_ms X" (page 残差, as the window opens) and
//       "view_click_trifecta_median_ms Y" (page 3連単, the largest grid),
//       medians over RUNS passes over every race, and
//       "view_click_cpu_median_ms" and "view_click_trifecta_cpu_median_ms",
//       the same in the process's processor time.
#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "timing.h"
#include "common/appfolder.h"
#include "common/reporter.h"
#include "gui/gui_reporter.h"
#include "gui/predictions_window.h"
#include "gui/run_gui.h"

using namespace konshu;

namespace {

struct Medians {
  double wall = 0, cpu = 0;
};

// Every race clicked `runs` times over, the given page open.
Medians ClickMedian(gui::PredictionsWindow& w, int page, int runs) {
  w.tabs()->setCurrentIndex(page);
  QApplication::processEvents();
  std::vector<double> ms, cpu;
  for (int run = 0; run < runs; ++run)
    for (int i = 0; i < w.list()->count(); ++i) {
      // Each click moves the selection (a pass starts on the last race), so
      // the handler runs every time.
      const double cpuStart = bench::ProcessCpuMs();
      const auto start = std::chrono::steady_clock::now();
      w.list()->setCurrentRow(i);
      w.repaint();
      QApplication::processEvents();
      ms.push_back(bench::Ms(start, std::chrono::steady_clock::now()));
      cpu.push_back(bench::ProcessCpuMs() - cpuStart);
    }
  return {bench::Median(ms), bench::Median(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: konshu-bench-display-view FOLDER RUNS\n");
    return 2;
  }
  gui::UseJapaneseFont(app);
  gui::SetMessageSink([](QWidget*, const QString&) {});
  AppFolder::Set(argv[1]);
  const int runs = std::max(1, std::atoi(argv[2]));
  NullReporter mainReporter;
  gui::PredictionsWindow w(mainReporter);
  w.RunLoadStep();
  w.show();
  QApplication::processEvents();
  const Medians residual = ClickMedian(w, 1, runs);
  const Medians trifecta = ClickMedian(w, 4, runs);
  std::printf("view_click_median_ms %.3f\nview_click_trifecta_median_ms %.3f\n", residual.wall, trifecta.wall);
  std::printf("view_click_cpu_median_ms %.3f\nview_click_trifecta_cpu_median_ms %.3f\n", residual.cpu, trifecta.cpu);
  return 0;
}
