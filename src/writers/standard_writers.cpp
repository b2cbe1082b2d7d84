#include "writers/standard_writers.h"

namespace konshu {

WriterSlots StandardWriterSlots() {
  WriterSlots slots;
  // Each writer takes its own slot here, in the run's fixed order.
  return slots;
}

}  // namespace konshu
