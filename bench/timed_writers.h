#pragma once
// Wraps writers of step 6 in their slots so that every call adds its steady
// clock time and its thread processor time to the slot's totals; a writer
// that throws is timed as well and its failure passed on. The benchmark
// programs that time writers inside a whole run share it.
#include <chrono>
#include <map>
#include <vector>

#include "prediction/writer_slots.h"
#include "timing.h"

namespace konshu::bench {

struct WriterTime {
  std::chrono::steady_clock::duration wall{};
  double cpuMs = 0;
  double WallMs() const { return std::chrono::duration<double, std::milli>(wall).count(); }
};

// Replaces each of `which` in `slots` by its timed form; the times go to
// `times[slot]`, which must outlive the run.
inline void TimeWriters(WriterSlots& slots, const std::vector<WriterSlot>& which,
                        std::map<WriterSlot, WriterTime>& times) {
  for (const WriterSlot slot : which) {
    RaceWriter writer = slots.Get(slot);
    WriterTime& time = times[slot];
    slots.Set(slot, [writer, &time](PredictionsState& state, const std::filesystem::path& app) {
      const double cpuStart = ThreadCpuMs();
      const auto start = std::chrono::steady_clock::now();
      struct Stop {
        WriterTime& time;
        double cpuStart;
        std::chrono::steady_clock::time_point start;
        ~Stop() {
          time.wall += std::chrono::steady_clock::now() - start;
          time.cpuMs += ThreadCpuMs() - cpuStart;
        }
      } stop{time, cpuStart, start};
      if (writer) writer(state, app);
    });
  }
}

}  // namespace konshu::bench
