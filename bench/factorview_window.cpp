// Times the turf factor-weight viewer window: data load, window built and
// shown (offscreen or on a display), each run a new window.
//
//   konshu-bench-factorview-window FOLDER RUNS
//       prints "median_ms X", "cpu_median_ms C" (the same in processor time)
//       and "peak_kib K".
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "timing.h"
#include "factorview/factor_viewer.h"
#include "gui/factor_viewer_window.h"
#include "gui/run_gui.h"

using namespace konshu;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: konshu-bench-factorview-window FOLDER RUNS\n");
    return 2;
  }
  gui::UseJapaneseFont(app);
  const std::filesystem::path folder = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  std::vector<double> ms, cpu;
  for (int i = 0; i < runs; ++i) {
    const double cpuStart = bench::ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    std::vector<FactorWeightError> errors;
    std::optional<FactorViewerData> data = LoadFactorWeightViewer(Surface::Turf, folder, errors);
    if (!data) {
      std::fprintf(stderr, "%s\n", FactorViewerErrorMessage(Surface::Turf, errors).c_str());
      return 1;
    }
    auto* window = new gui::FactorViewerWindow(std::move(*data));
    window->show();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    cpu.push_back(bench::ProcessCpuMs() - cpuStart);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("median_ms %.3f\ncpu_median_ms %.3f\npeak_kib %ld\n", bench::Median(ms), bench::Median(cpu),
              usage.ru_maxrss);
  return 0;
}
