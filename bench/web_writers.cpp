// Times the three web writers of step 6 on hand-built meeting days: every
// day has twelve races of 18 runners; each writer call is timed with a steady
// clock. Prints "races N", "per_race_ms X" (the three writers together).
// Usage: konshu-bench-web FOLDER DAYS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "web/web_fixture.h"
#include "web/web_writers.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER DAYS\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path folder = argv[1];
  const int days = std::atoi(argv[2]);
  fs::create_directories(folder / "miroz_tandel_yosou");
  fs::create_directories(folder / "miroz_tandel_wp");
  konshu::PredictionsState state;
  std::chrono::steady_clock::duration total{};
  int races = 0;
  for (int d = 0; d < days; ++d) {
    // Two courses a date (those of the code table), one date after another.
    const int date = 1 + d / 2, nichiji = 1 + d / 2;
    const std::string dayKey = std::string("202401") + (date < 10 ? "0" : "") + std::to_string(date) +
                               (d % 2 ? "09" : "06") + "05" + (nichiji < 10 ? "0" : "") + std::to_string(nichiji);
    for (int no = 1; no <= 12; ++no) {
      konshu::testing::SetWebRace(state, dayKey + (no < 10 ? "0" : "") + std::to_string(no), 18);
      const auto start = std::chrono::steady_clock::now();
      konshu::WriteRacePage(state, folder);
      konshu::WriteDayBlocks(state, folder);
      konshu::WriteDayPrintPage(state, folder);
      total += std::chrono::steady_clock::now() - start;
      ++races;
    }
  }
  std::printf("races %d\nper_race_ms %.4f\n", races,
              std::chrono::duration<double, std::milli>(total).count() / races);
  return 0;
}
