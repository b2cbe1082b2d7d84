#include "writers/standard_writers.h"

#include "sheets/hit_record.h"
#include "sheets/race_card_sheet.h"
#include "web/web_writers.h"

namespace konshu {

WriterSlots StandardWriterSlots() {
  WriterSlots slots;
  // Each writer takes its own slot here, in the run's fixed order.
  slots.Set(WriterSlot::RaceCardSheet, WriteRaceCardSheet);
  slots.Set(WriterSlot::HitRecord, WriteHitRecord);
  slots.Set(WriterSlot::RacePage, WriteRacePage);
  slots.Set(WriterSlot::DayBlocks, WriteDayBlocks);
  slots.Set(WriterSlot::DayPrintPage, WriteDayPrintPage);
  slots.SetFinish(FinishStandardWriters);
  return slots;
}

void FinishStandardWriters(PredictionsState& state, const std::filesystem::path& appFolder) {
  FinishDayPrintPages(state, appFolder);
}

}  // namespace konshu
