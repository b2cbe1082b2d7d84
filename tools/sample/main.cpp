// konshu-sample: writes the sample week (an application folder and the
// Friday and Monday replay roots) for a seed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/numtext.h"
#include "sample/archive_weeks.h"
#include "sample/calendar.h"
#include "sample/sample_week.h"

namespace {

int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "konshu-sample: " << problem << "\n";
  std::cerr << "usage: konshu-sample --out DIR [--seed N] [--saturday YYYYMMDD] [--weeks-back N] [--scale K]\n"
               "                     [--archive-weeks N]\n"
               "  --out DIR            folder to write app/, replay-friday/ and replay-monday/ into\n"
               "  --seed N             the world's seed (default 20261212); the same seed gives the same bytes\n"
               "  --saturday YYYYMMDD  the Saturday of the week (default 20261212)\n"
               "  --weeks-back N       weekends of past races before the week (default 26, at most 104)\n"
               "  --scale K            three racecourses a day per step, 1 to 4 (default 1)\n"
               "  --archive-weeks N    also replay-archive-<yyyymmdd>/: Monday-shaped roots of the N weekends\n"
               "                       before the week (default 0)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  konshu::sample::SampleOptions options;
  int archiveWeeks = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage("");
    if (i + 1 >= argc) return Usage("a value is missing after " + a);
    const std::string v = argv[++i];
    if (a == "--out") {
      options.out = v;
    } else if (a == "--seed") {
      const auto n = konshu::WholeNumber(v);
      if (!n || *n < 0) return Usage("--seed wants a whole number of at least 0");
      options.seed = static_cast<uint64_t>(*n);
    } else if (a == "--saturday") {
      const auto day = konshu::sample::ParseDateText(v);
      if (!day) return Usage("--saturday wants a date YYYYMMDD");
      options.saturday = *day;
    } else if (a == "--weeks-back") {
      const auto n = konshu::WholeNumber(v);
      if (!n) return Usage("--weeks-back wants a whole number");
      options.weeksBack = static_cast<int>(*n);
    } else if (a == "--scale") {
      const auto n = konshu::WholeNumber(v);
      if (!n) return Usage("--scale wants a whole number");
      options.scale = static_cast<int>(*n);
    } else if (a == "--archive-weeks") {
      const auto n = konshu::WholeNumber(v);
      if (!n || *n < 0) return Usage("--archive-weeks wants a whole number of at least 0");
      archiveWeeks = static_cast<int>(*n);
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (options.out.empty()) return Usage("--out is missing");
  std::string error;
  if (!konshu::sample::WriteSampleWeek(options, &error) ||
      !konshu::sample::WriteArchiveWeeks(options, archiveWeeks, &error)) {
    std::cerr << "konshu-sample: " << error << "\n";
    return 1;
  }
  std::cout << "sample week written to " << options.out.string() << "\n";
  return 0;
}
