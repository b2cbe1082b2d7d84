// Times the sheet-variant and export writers of step 6 (PC sheet, twi
// sheet, the two win/place sheets, win tickets, external index line) inside
// a whole prediction run over a prepared application folder: every writer
// call is timed with a steady clock. Prints "races N" and "per_race_ms X"
// (the six writers together, per race), and each writer's time per race.
// Usage: konshu-bench-exports APPFOLDER
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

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
  std::map<std::string, std::chrono::steady_clock::duration> each;
  for (const konshu::WriterSlot slot :
       {konshu::WriterSlot::PcSheet, konshu::WriterSlot::TwiSheet, konshu::WriterSlot::WinPlaceSheet,
        konshu::WriterSlot::WinPlaceSheet2, konshu::WriterSlot::TanshoTickets, konshu::WriterSlot::ExternalIndexLine}) {
    konshu::RaceWriter writer = slots.Get(slot);
    auto& mine = each[std::string(konshu::WriterSlotName(slot))];
    slots.Set(slot, [writer, &total, &mine](konshu::PredictionsState& state, const std::filesystem::path& app) {
      const auto start = std::chrono::steady_clock::now();
      struct Add {
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::duration& total;
        std::chrono::steady_clock::duration& mine;
        ~Add() {
          const auto took = std::chrono::steady_clock::now() - start;
          total += took;
          mine += took;
        }
      } add{start, total, mine};
      writer(state, app);
    });
  }
  konshu::PredictionsState state;
  konshu::NullReporter reporter;
  const konshu::PredictionsRunResult result = konshu::RunPredictions(state, reporter, slots);
  if (!result.problems.Empty()) std::fprintf(stderr, "%s\n", result.closingText.c_str());
  for (const auto& [name, took] : each)
    std::printf("%s_ms %.4f\n", name.c_str(),
                state.RaceCount ? std::chrono::duration<double, std::milli>(took).count() / state.RaceCount : 0.0);
  std::printf("races %d\nper_race_ms %.4f\n", state.RaceCount,
              state.RaceCount ? std::chrono::duration<double, std::milli>(total).count() / state.RaceCount : 0.0);
  return 0;
}
