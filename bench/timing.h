#pragma once
// What the benchmark programs share: the median of timings, a duration in
// milliseconds and processor time read from the kernel's clocks.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace konshu::bench {

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time (user + system) in milliseconds: of the calling thread, and
// of the whole process (every thread). A busy machine stretches the wall time
// of a timed call but hardly these.
inline double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
inline double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
inline double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace konshu::bench
