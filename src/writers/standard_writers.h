#pragma once
// The program's per-race writers in their slots: the sheets and hit records,
// the sheet variants and CSV exports, and the web texts. The windows and the
// command line hand these to the prediction run.
#include "prediction/writer_slots.h"

namespace konshu {

WriterSlots StandardWriterSlots();

}  // namespace konshu
