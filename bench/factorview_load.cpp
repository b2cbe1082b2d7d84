// Times the factor-weight viewer's data load, and derives larger sets from a
// sample's turf set for the growth check.
//
//   konshu-bench-factorview load FOLDER RUNS
//       loads the turf viewer's data RUNS times from the application folder
//       FOLDER; prints "categories N", "median_ms X", "cpu_median_ms C" (the
//       same in processor time) and "peak_kib K".
//   konshu-bench-factorview derive FROM TO double|max
//       writes a turf set into TO/OPTION1N (and copies the code table):
//       every item of FROM's set with its categories twice, at most 6000
//       ("double"), or 6000 categories in each of the 30 items, FROM's
//       categories repeated ("max").
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "timing.h"
#include "common/factorweights.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "factorview/factor_viewer.h"

using namespace konshu;
namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: konshu-bench-factorview load FOLDER RUNS | derive FROM TO double|max\n");
  return 2;
}

int Load(const fs::path& folder, int runs) {
  std::vector<double> ms, cpu;
  long categories = 0;
  for (int i = 0; i < runs; ++i) {
    std::vector<FactorWeightError> errors;
    const double cpuStart = bench::ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    std::optional<FactorViewerData> view = LoadFactorWeightViewer(Surface::Turf, folder, errors);
    const auto end = std::chrono::steady_clock::now();
    cpu.push_back(bench::ProcessCpuMs() - cpuStart);
    if (!view) {
      std::fprintf(stderr, "%s\n", FactorViewerErrorMessage(Surface::Turf, errors).c_str());
      return 1;
    }
    categories = 0;
    for (const ItemPage& page : view->pages) categories += page.grid.rows() - 1;
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("categories %ld\nmedian_ms %.3f\ncpu_median_ms %.3f\npeak_kib %ld\n", categories, bench::Median(ms),
              bench::Median(cpu), usage.ru_maxrss);
  return 0;
}

void WriteValues(const fs::path& path, const std::vector<std::string>& values) {
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < values.size(); ++i) out << values[i] << (i + 1 == values.size() ? "\r\n" : ",");
}

int Derive(const fs::path& from, const fs::path& to, const std::string& mode) {
  std::vector<FactorWeightError> errors;
  std::optional<FactorWeightSet> set = LoadFactorWeightSet(Surface::Turf, from, errors);
  if (!set) return 1;
  std::vector<std::string> totals, codes, counts, agari, pace, soha;
  for (int k = 1; k <= kFactorWeightItems; ++k) {
    const int have = set->Total(k);
    const int want = mode == "double" ? std::min(2 * have, kMaxCategoriesPerItem) : kMaxCategoriesPerItem;
    totals.push_back(WholeText(have == 0 ? 0 : want));
    for (int i = 0; have > 0 && i < want; ++i) {
      const int j = i % have + 1;
      codes.push_back("\"" + std::string(set->Code(k, j)) + "\"");
      counts.push_back(WholeText(set->Count(k, j)));
      agari.push_back(SingleText(set->Agari(k, j)));
      pace.push_back(SingleText(set->Pace(k, j)));
      soha.push_back(SingleText(set->Soha(k, j)));
    }
  }
  fs::create_directories(to / "OPTION1N");
  fs::create_directories(to / "JRACODE");
  auto file = [&](FactorWeightFile f) {
    const std::string name = FactorWeightFileName(Surface::Turf, f);
    return to / "OPTION1N" / name.substr(name.find('/') + 1);
  };
  WriteValues(file(FactorWeightFile::TotalData), totals);
  WriteValues(file(FactorWeightFile::ItemCategory), codes);
  WriteValues(file(FactorWeightFile::ItemCategoryCount), counts);
  WriteValues(file(FactorWeightFile::AgariWeightData), agari);
  WriteValues(file(FactorWeightFile::PaceWeightData), pace);
  WriteValues(file(FactorWeightFile::SohaWeightData), soha);
  const fs::path table = ResolveInFolder(from, "JRACODE/CodeTable.csv");
  if (fs::exists(table)) fs::copy_file(table, to / "JRACODE" / "CodeTable.csv", fs::copy_options::overwrite_existing);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "load" && argc == 4) return Load(argv[2], std::max(1, std::atoi(argv[3])));
  if (command == "derive" && argc == 5) return Derive(argv[2], argv[3], argv[4]);
  return Usage();
}
