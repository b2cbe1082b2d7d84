/*
 * Writes a FactorWeightFixture as the files a factor-weight reader loads. For each item from 1 to
 * kFactorWeightItems, it joins the item's categories with commas into one line per file: the codes
 * in double quotes, and the count and weight texts bare. Items with no categories add no line to
 * those files. Each file is then written with CRLF line ends under app/OPTION1N.
 */
#include "support/factor_weight_fixture.h"

#include <fstream>

namespace konshu::testing {
namespace {

// Binary mode keeps each line end as exactly "\r\n" on every platform, and an existing file is
// truncated.
void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

}  // namespace

void FactorWeightFixture::Write(const std::filesystem::path& app) const {
  std::filesystem::create_directories(app / "OPTION1N");
  std::vector<std::string> totalLines, codes, counts, agari, pace, soha;
  for (int k = 1; k <= kFactorWeightItems; ++k) {
    const auto& list = items[static_cast<size_t>(k)];
    // The size is pushed before the empty check below, so the totals file keeps a "0" line for an
    // empty item while the other files skip that item.
    totalLines.push_back(std::to_string(list.size()));
    std::string c, n, a, p, s;
    for (size_t j = 0; j < list.size(); ++j) {
      const char* sep = j == 0 ? "" : ",";
      // For example, codes A and B give the line "A","B", while counts 1 and 3 give 1,3.
      c += sep + ("\"" + list[j].code + "\"");
      n += sep + list[j].count;
      a += sep + list[j].agari;
      p += sep + list[j].pace;
      s += sep + list[j].soha;
    }
    // An item without categories writes no line.
    if (list.empty()) continue;
    codes.push_back(c);
    counts.push_back(n);
    agari.push_back(a);
    pace.push_back(p);
    soha.push_back(s);
  }
  auto file = [&](FactorWeightFile f) {
    const std::string name = FactorWeightFileName(surface, f);
    // Only the part of the name after its first '/' is kept; a name with no '/' gives npos+1,
    // which is 0, so it is kept whole.
    return app / "OPTION1N" / name.substr(name.find('/') + 1);
  };
  WriteLines(file(FactorWeightFile::TotalData), totals.empty() ? totalLines : totals);
  WriteLines(file(FactorWeightFile::ItemCategory), codes);
  WriteLines(file(FactorWeightFile::ItemCategoryCount), counts);
  WriteLines(file(FactorWeightFile::SohaWeightData), soha);
  // The jump set gets no agari or pace file.
  if (surface != Surface::Jumps) {
    WriteLines(file(FactorWeightFile::AgariWeightData), agari);
    WriteLines(file(FactorWeightFile::PaceWeightData), pace);
  }
}

}  // namespace konshu::testing
