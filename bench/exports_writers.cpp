// Times the sheet-variant and export writers of step 6 (PC sheet, twi
// sheet, the two win/place sheets, win tickets, external index line) inside
// a whole prediction run over a prepared application folder: every writer
// call is timed with a steady clock. Prints "races N" and "per_race_ms X"
// (the six writers together, per race).
// Usage: konshu-bench-exports APPFOLDER
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "common/paths.h"
#include "common/reporter.h"
#include "prediction/run.h"
#include "writers/standard_writers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s APPFOLDER\n", argv[0]);
    return 2;
  }
  konshu::AppFolder::Set(argv[1]);
  konshu::WriterSlots slots = konshu::StandardWriterSlots();
  std::chrono::steady_clock::duration total{};
  for (const konshu::WriterSlot slot :
       {konshu::WriterSlot::PcSheet, konshu::WriterSlot::TwiSheet, konshu::WriterSlot::WinPlaceSheet,
        konshu::WriterSlot::WinPlaceSheet2, konshu::WriterSlot::TanshoTickets, konshu::WriterSlot::ExternalIndexLine}) {
    konshu::RaceWriter writer = slots.Get(slot);
    slots.Set(slot, [writer, &total](konshu::PredictionsState& state, const std::filesystem::path& app) {
      const auto start = std::chrono::steady_clock::now();
      try {
        writer(state, app);
      } catch (...) {
        total += std::chrono::steady_clock::now() - start;
        throw;
      }
      total += std::chrono::steady_clock::now() - start;
    });
  }
  konshu::PredictionsState state;
  konshu::NullReporter reporter;
  const konshu::PredictionsRunResult result = konshu::RunPredictions(state, reporter, slots);
  if (!result.problems.Empty()) std::fprintf(stderr, "%s\n", result.closingText.c_str());
  std::printf("races %d\nper_race_ms %.4f\n", state.RaceCount,
              state.RaceCount ? std::chrono::duration<double, std::milli>(total).count() / state.RaceCount : 0.0);
  return 0;
}
