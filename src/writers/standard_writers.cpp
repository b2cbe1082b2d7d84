#include "writers/standard_writers.h"

#include "sheets/hit_record.h"
#include "sheets/race_card_sheet.h"

namespace konshu {

WriterSlots StandardWriterSlots() {
  WriterSlots slots;
  // Each writer takes its own slot here, in the run's fixed order.
  slots.Set(WriterSlot::RaceCardSheet, WriteRaceCardSheet);
  slots.Set(WriterSlot::HitRecord, WriteHitRecord);
  return slots;
}

}  // namespace konshu
