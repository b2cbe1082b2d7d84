#pragma once
// The eleven per-race writers of the prediction run, in their fixed order.
// A writer is a function over the run's state and the application folder:
// it reads the run and race state, and writes only its own hand-off members
// and last keys. An empty slot is skipped. A writer that throws is abandoned
// for that race; the run names race and writer in its closing text and goes
// on with the next slot.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/codetable.h"
#include "common/step_inputs.h"

namespace konshu {

struct PredictionsState;

enum class WriterSlot {
  RaceCardSheet = 1,
  HitRecord,
  PcSheet,
  TwiSheet,
  WinPlaceSheet,
  WinPlaceSheet2,
  TanshoTickets,
  RacePage,
  DayBlocks,
  DayPrintPage,
  ExternalIndexLine,
};
inline constexpr int kWriterSlots = 11;

using RaceWriter = std::function<void(PredictionsState& state, const std::filesystem::path& appFolder)>;
// The files a writer makes for one race alone (not its day files), named
// from the race's identity (16 digits) and the code table, as they stand in
// the application folder: the run removes them when the race was cancelled
// after an earlier run wrote them.
using RaceFileNames = std::function<std::vector<std::filesystem::path>(
    std::string_view jvRaceId, const CodeTable& codeTable, const std::filesystem::path& appFolder)>;

class WriterSlots {
 public:
  void Set(WriterSlot slot, RaceWriter writer) { writers_[Index(slot)] = std::move(writer); }
  const RaceWriter& Get(WriterSlot slot) const { return writers_[Index(slot)]; }
  // Called once after the last race, for the writers whose day files are
  // closed at the end of the run; an error names "Finish" in the closing text.
  void SetFinish(RaceWriter finish) { finish_ = std::move(finish); }
  const RaceWriter& Finish() const { return finish_; }
  // The race files of the writer in `slot`; none when not set.
  void SetRaceFiles(WriterSlot slot, RaceFileNames names) { raceFiles_[Index(slot)] = std::move(names); }
  const RaceFileNames& RaceFiles(WriterSlot slot) const { return raceFiles_[Index(slot)]; }
  // The row of a file the writers read that may be absent (their defaults
  // then hold), named relative to the application folder, as a settings
  // file of lines, each ended: the run reads it before it writes anything,
  // and one that is there but cannot be read whole stops the run.
  void AddOptionalInput(StepInput row) { optionalInputs_.push_back(std::move(row)); }
  const InputTable& OptionalInputs() const { return optionalInputs_; }

 private:
  static size_t Index(WriterSlot slot) { return static_cast<size_t>(static_cast<int>(slot) - 1); }
  std::array<RaceWriter, kWriterSlots> writers_{};
  std::array<RaceFileNames, kWriterSlots> raceFiles_{};
  RaceWriter finish_;
  InputTable optionalInputs_;
};

// The writer's name as the closing text names it ("WriteRaceCardSheet" ...).
constexpr std::string_view WriterSlotName(WriterSlot slot) {
  constexpr std::string_view kNames[kWriterSlots] = {
      "WriteRaceCardSheet", "WriteHitRecord",     "WritePcSheet",   "WriteTwiSheet",
      "WriteWinPlaceSheet", "WriteWinPlaceSheet2", "WriteTanshoTickets", "WriteRacePage",
      "WriteDayBlocks",     "WriteDayPrintPage",  "WriteExternalIndexLine"};
  return kNames[static_cast<int>(slot) - 1];
}

}  // namespace konshu
