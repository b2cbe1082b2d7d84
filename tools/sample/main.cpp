// konshu-sample: writes the sample week (an application folder and the
// replay roots of Friday, Sunday morning, Monday and, when asked, of the
// weekends before the week) for a seed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/numtext.h"
#include "sample/archive_weeks.h"
#include "sample/calendar.h"
#include "sample/sample_week.h"

namespace {

// Parses the command line into sample options, checks each value's range and the rule tying
// --archive-weeks to --weeks-back, then writes the sample week followed by the archive weeks.
// kUsage goes to standard output for --help, and through Usage to standard error after any
// argument problem. The exit code is 0 on success or help, 2 for a bad argument and 1 when writing
// fails, with the writer's error text printed.
constexpr const char* kUsage =
    "usage: konshu-sample --out SAMPLEROOT [--seed N] [--saturday YYYYMMDD] [--weeks-back N] [--scale K]\n"
    "                     [--archive-weeks N]\n"
    "writes a sample week into SAMPLEROOT:\n"
    "  app/                        an application folder (JRACODE/CodeTable.csv, the OPTION1N files)\n"
    "  replay-friday/              the replay root of Friday: the week's race cards and odds, past results\n"
    "  replay-sunday/              Sunday morning: Friday's data, Saturday's real-time results, Sunday's\n"
    "                              race cards with a cancelled race, later real-time odds\n"
    "  replay-monday/              Monday: the week's results, payouts and final odds\n"
    "  replay-archive-<yyyymmdd>/  with --archive-weeks N: one Monday-shaped root for each of the N\n"
    "                              weekends before the week (<yyyymmdd>: its Saturday)\n"
    "options:\n"
    "  --out SAMPLEROOT     the folder to write into (made when missing; the replay roots are written anew)\n"
    "  --seed N             the world's seed (default 20261212); the same seed gives the same bytes\n"
    "  --saturday YYYYMMDD  the Saturday of the week (default 20261212)\n"
    "  --weeks-back N       weekends of past races before the week (default 26, at most 104)\n"
    "  --scale K            three racecourses a day per step, 1 to 4 (default 1)\n"
    "  --archive-weeks N    the number of replay-archive-<yyyymmdd>/ roots, at most --weeks-back (default 0)\n"
    "  --help, -h           print this text\n";

// A bad argument: the problem and the usage on standard error, exit code 2.
int Usage(const std::string& problem) {
  // Returning 2 lets every check in main write return Usage(...) and leave with the bad-argument
  // code in one step.
  std::cerr << "konshu-sample: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  konshu::sample::SampleOptions options;
  int archiveWeeks = 0;
  // --help is tested before a value is required, so "-h" works alone and stops parsing wherever it
  // appears, even after other options.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // Every other argument takes the next one as its value, so an unknown flag at the very end
    // reports a missing value rather than an unknown argument.
    if (i + 1 >= argc) return Usage("a value is missing after " + a);
    const std::string v = argv[++i];
    if (a == "--out") {
      options.out = v;
    } else if (a == "--seed") {
      // WholeNumber returns an empty result for text that is not a whole number, and the !n test
      // catches that.
      const auto n = konshu::WholeNumber(v);
      if (!n || *n < 0) return Usage("--seed wants a whole number of at least 0");
      options.seed = static_cast<uint64_t>(*n);
    } else if (a == "--saturday") {
      const auto day = konshu::sample::ParseDateText(v);
      // WeekdayOf gives 6 for a Saturday, so any other valid date is refused here.
      if (!day || konshu::sample::WeekdayOf(*day) != 6) return Usage("--saturday wants a Saturday YYYYMMDD");
      options.saturday = *day;
    } else if (a == "--weeks-back") {
      const auto n = konshu::WholeNumber(v);
      if (!n || *n < 0 || *n > 104) return Usage("--weeks-back wants a whole number from 0 to 104");
      options.weeksBack = static_cast<int>(*n);
    } else if (a == "--scale") {
      const auto n = konshu::WholeNumber(v);
      if (!n || *n < 1 || *n > 4) return Usage("--scale wants a whole number from 1 to 4");
      options.scale = static_cast<int>(*n);
    } else if (a == "--archive-weeks") {
      const auto n = konshu::WholeNumber(v);
      if (!n || *n < 0 || *n > 104) return Usage("--archive-weeks wants a whole number from 0 to 104");
      archiveWeeks = static_cast<int>(*n);
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (options.out.empty()) return Usage("--out is missing");
  // This cross-check runs after the loop, so --archive-weeks may come before or after
  // --weeks-back.
  if (archiveWeeks > options.weeksBack) return Usage("--archive-weeks wants at most --weeks-back weekends");
  std::string error;
  // The || short-circuits, so archive weeks are written only when the sample week succeeded, and
  // both writers report through the same error string.
  if (!konshu::sample::WriteSampleWeek(options, &error) ||
      !konshu::sample::WriteArchiveWeeks(options, archiveWeeks, &error)) {
    std::cerr << "konshu-sample: " << error << "\n";
    return 1;
  }
  std::cout << "sample week written to " << options.out.string() << "\n";
  return 0;
}
