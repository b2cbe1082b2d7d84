#include "writers/standard_writers.h"

#include "exports/external_index.h"
#include "exports/pc_sheet.h"
#include "exports/twi_sheet.h"
#include "exports/win_place.h"
#include "sheets/hit_record.h"
#include "sheets/race_card_sheet.h"
#include "web/site_settings.h"
#include "web/web_writers.h"

namespace konshu {

WriterSlots StandardWriterSlots() {
  WriterSlots slots;
  // Each writer takes its own slot here, in the run's fixed order.
  slots.Set(WriterSlot::RaceCardSheet, WriteRaceCardSheet);
  slots.Set(WriterSlot::HitRecord, WriteHitRecord);
  slots.Set(WriterSlot::PcSheet, WritePcSheet);
  slots.Set(WriterSlot::TwiSheet, WriteTwiSheet);
  slots.Set(WriterSlot::WinPlaceSheet, WriteWinPlaceSheet);
  slots.Set(WriterSlot::WinPlaceSheet2, WriteWinPlaceSheet2);
  slots.Set(WriterSlot::TanshoTickets, WriteTanshoTickets);
  slots.Set(WriterSlot::RacePage, WriteRacePage);
  slots.Set(WriterSlot::DayBlocks, WriteDayBlocks);
  slots.Set(WriterSlot::DayPrintPage, WriteDayPrintPage);
  slots.Set(WriterSlot::ExternalIndexLine, WriteExternalIndexLine);
  // The files of a race alone, which go when the race is cancelled.
  slots.SetRaceFiles(WriterSlot::TanshoTickets, TanshoTicketFiles);
  slots.SetRaceFiles(WriterSlot::RacePage, RacePageFiles);
  slots.SetFinish(FinishStandardWriters);
  slots.AddOptionalInput(WebSiteSettings::Input());
  return slots;
}

void FinishStandardWriters(PredictionsState& state, const std::filesystem::path& appFolder) {
  FinishDayPrintPages(state, appFolder);
}

}  // namespace konshu
