#pragma once
// The program's per-race writers in their slots: the sheets and hit records,
// the sheet variants and CSV exports, and the web texts. The windows and the
// command line hand these to the prediction run.
#include "prediction/writer_slots.h"

namespace konshu {

WriterSlots StandardWriterSlots();

// What the run calls once after its last race, beside the slots: the day
// print pages of the run still without their closing part get it. Throws
// like a writer when a page cannot be finished.
void FinishStandardWriters(PredictionsState& state, const std::filesystem::path& appFolder);

}  // namespace konshu
