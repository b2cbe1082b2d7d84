/*
 * Loads the factor-weight tables for one surface and checks them for values the calculation cannot
 * use. LoadFactorWeightSet reads a totals file that gives each item's category count. It then
 * walks five per-category files (codes, counts and three weights) in step, item by item and
 * category by category, each through its own cursor. For jumps, the agari and pace files resolve
 * to the soha file name, so that one file's values are replayed from the start for each weight.
 * Files arrive through a FactorWeightTexts callable; each problem is appended to the caller's
 * error list, and the load then yields no set.
 */
#include "common/factorweights.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "common/fileresult.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu {

// A value outside the enum falls back to the turf stem.
std::string_view SurfaceStem(Surface surface) {
  switch (surface) {
    case Surface::Turf:
      return "Siba";
    case Surface::Dirt:
      return "Dirt";
    case Surface::Jumps:
      return "Shog";
  }
  return "Siba";
}

std::string FactorWeightFileName(Surface surface, FactorWeightFile file) {
  const std::string stem(SurfaceStem(surface));
  const std::string tag = "201901N2025.dat";
  const std::string dir = "OPTION1N/";
  // Jumps have a single weight file, so agari and pace requests name the soha file;
  // LoadFactorWeightSet detects the repeated name and reuses the stream.
  if (surface == Surface::Jumps && (file == FactorWeightFile::AgariWeightData || file == FactorWeightFile::PaceWeightData)) {
    file = FactorWeightFile::SohaWeightData;
  }
  switch (file) {
    case FactorWeightFile::TotalData:
      return dir + "QA1" + stem + "TotalData" + tag;
    case FactorWeightFile::ItemCategory:
      return dir + stem + "ItemCategory" + tag;
    case FactorWeightFile::ItemCategoryCount:
      return dir + stem + "ItemCategoryCount" + tag;
    case FactorWeightFile::AgariWeightData:
      return dir + "QA1" + stem + "AgariWeightData" + tag;
    case FactorWeightFile::PaceWeightData:
      return dir + "QA1" + stem + "PaceWeightData" + tag;
    case FactorWeightFile::SohaWeightData:
      return dir + "QA1" + stem + "SohaWeightData" + tag;
  }
  return {};
}

namespace {

bool ValidItem(int k) { return k >= 1 && k <= kFactorWeightItems; }

template <typename T>
T At(const std::array<std::vector<T>, kFactorWeightItems + 1>& table, int k, int j, T none) {
  if (!ValidItem(k) || j < 0) return none;
  const std::vector<T>& v = table[static_cast<size_t>(k)];
  return static_cast<size_t>(j) < v.size() ? v[static_cast<size_t>(j)] : none;
}

// A decimal number as a single, rounded to the nearest single from the
// decimal text. A leading '+' is accepted; anything after the number fails.
std::optional<float> ParseSingle(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  float v = 0.0f;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // For example, "+1.5" gives 1.5, while "1.5x" and "" fail. Text outside float's range fails
  // through the error code, and "inf" or "nan" fail the isfinite test.
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole number (32-bit). A decimal fraction is rounded to the nearest
// whole number, a tie to the even one.
std::optional<int32_t> ParseWhole(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int64_t whole = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
  // Integer text is tried first in 64 bits, so "3000000000" parses and is then refused by the
  // 32-bit range check instead of failing as an overflow.
  if (ec == std::errc() && ptr == s.data() + s.size()) {
    if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(whole);
  }
  // Otherwise the text is parsed as a decimal: under the default rounding mode "2.5" gives 2,
  // "3.5" gives 4, and "1e3" gives 1000.
  double d = 0.0;
  auto [p2, e2] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
  if (e2 != std::errc() || p2 != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  d = std::nearbyint(d);
  if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(d);
}

// One file's values, read whole.
struct ValueStream {
  std::string name;
  std::vector<std::string> values;
  // The cursor: the index of the value LoadFactorWeightSet takes next from this file.
  size_t next = 0;
};

// On a failed read, the file name and the reader's reason go to errors, out.values is left as it
// was, and false is returned.
bool OpenStream(const FactorWeightTexts& text, const std::string& name, ValueStream& out,
                std::vector<FactorWeightError>& errors) {
  out.name = name;
  std::string bytes;
  if (const ReadResult read = text(name, bytes); !read) {
    errors.push_back({name, read.Reason()});  // "ファイルがありません", "フォルダです", the system's reason
    return false;
  }
  out.values = SplitInputValues(bytes);
  return true;
}

}  // namespace

// Out-of-range items give 0, so a loop over j = 1..Total(k) runs zero times for them.
int FactorWeightSet::Total(int k) const { return ValidItem(k) ? total[static_cast<size_t>(k)] : 0; }

// Uses the same bounds as At(). The view refers to a string held in the set and lasts only as long
// as the set.
std::string_view FactorWeightSet::Code(int k, int j) const {
  if (!ValidItem(k) || j < 0) return {};
  const std::vector<std::string>& v = code[static_cast<size_t>(k)];
  return static_cast<size_t>(j) < v.size() ? std::string_view(v[static_cast<size_t>(j)]) : std::string_view();
}

int32_t FactorWeightSet::Count(int k, int j) const { return At<int32_t>(count, k, j, 0); }
float FactorWeightSet::Agari(int k, int j) const { return At<float>(agari, k, j, 0.0f); }
float FactorWeightSet::Pace(int k, int j) const { return At<float>(pace, k, j, 0.0f); }
float FactorWeightSet::Soha(int k, int j) const { return At<float>(soha, k, j, 0.0f); }

std::optional<FactorWeightSet> LoadFactorWeightSet(Surface surface, const std::filesystem::path& folder,
                                                   std::vector<FactorWeightError>& errors) {
  return LoadFactorWeightSet(surface, FolderFactorWeightTexts(folder), errors);
}

FactorWeightTexts FolderFactorWeightTexts(const std::filesystem::path& folder) {
  // The lambda copies folder, so the callable stays usable after the caller's path is gone. A
  // successful read is also passed through CheckNoNulByte, whose result then becomes the read's
  // result.
  return [folder](const std::string& name, std::string& bytes) {
    ReadResult read = ReadWholeFile(ResolveInFolder(folder, name), bytes);
    if (read) read = CheckNoNulByte(bytes);
    return read;
  };
}

std::optional<FactorWeightSet> LoadFactorWeightSet(Surface surface, const FactorWeightTexts& text,
                                                   std::vector<FactorWeightError>& errors) {
  // Errors already in the list are left alone; only entries added after this count make the load
  // fail.
  const size_t errorsBefore = errors.size();
  FactorWeightSet set;
  set.surface = surface;

  // Totals first.
  ValueStream totals;
  if (!OpenStream(text, FactorWeightFileName(surface, FactorWeightFile::TotalData), totals, errors)) return std::nullopt;
  // Only the first kFactorWeightItems totals are used; any further values are ignored.
  if (totals.values.size() < static_cast<size_t>(kFactorWeightItems)) {
    errors.push_back({totals.name, "値が" + std::to_string(kFactorWeightItems) + "個に足りません（" +
                                       std::to_string(totals.values.size()) + "個）"});
    return std::nullopt;
  }
  // sum is the number of values each per-category file must hold: one for every category of every
  // item.
  int64_t sum = 0;
  for (int k = 1; k <= kFactorWeightItems; ++k) {
    const std::string& text = totals.values[static_cast<size_t>(k - 1)];
    std::optional<int32_t> t = ParseWhole(text);
    if (!t) {
      errors.push_back({totals.name, "項目" + std::to_string(k) + "の区分数が数値ではありません: " + text});
      return std::nullopt;
    }
    if (*t < 0 || *t > kMaxCategoriesPerItem) {
      errors.push_back({totals.name, "項目" + std::to_string(k) + "の区分数 " + std::to_string(*t) + " が0から" +
                                         std::to_string(kMaxCategoriesPerItem) + "の範囲にありません"});
      return std::nullopt;
    }
    set.total[static_cast<size_t>(k)] = *t;
    sum += *t;
  }

  // The per-category files; the jump set reads its whole-run file for all three weights.
  const FactorWeightFile kinds[] = {FactorWeightFile::ItemCategory, FactorWeightFile::ItemCategoryCount,
                                    FactorWeightFile::AgariWeightData, FactorWeightFile::PaceWeightData,
                                    FactorWeightFile::SohaWeightData};
  ValueStream streams[5];
  bool opened[5] = {};
  bool allOpen = true;
  // A later kind whose file name matches an earlier one copies that stream and rewinds it. For
  // jumps, pace (3) and soha (4) both copy the stream opened at 2, so all three weights read the
  // same values. Opening goes on after a failure, so every unreadable file is reported at once.
  for (int f = 0; f < 5; ++f) {
    const std::string name = FactorWeightFileName(surface, kinds[f]);
    int same = -1;
    for (int g = 0; g < f && same < 0; ++g) {
      if (streams[g].name == name) same = g;
    }
    if (same >= 0) {  // the jump set's whole-run file again, read from its start
      streams[f] = streams[same];
      streams[f].next = 0;
      opened[f] = opened[same];
    } else {
      opened[f] = OpenStream(text, name, streams[f], errors);
    }
    allOpen = allOpen && opened[f];
  }
  if (!allOpen) return std::nullopt;
  // A repeated name is skipped, so a shared file's shortage is reported once. All short files are
  // listed before the load gives up.
  for (int f = 0; f < 5; ++f) {
    const ValueStream& s = streams[f];
    bool named = false;
    for (int g = 0; g < f; ++g) named = named || streams[g].name == s.name;
    if (!named && s.values.size() < static_cast<size_t>(sum)) {
      errors.push_back({s.name, "値が区分数の合計" + std::to_string(sum) + "個に足りません（" +
                                    std::to_string(s.values.size()) + "個）"});
    }
  }
  if (errors.size() != errorsBefore) return std::nullopt;

  // Each vector holds total+1 entries, and index 0 stays empty or zero for "no category". Every
  // stream holds at least sum values and exactly sum are taken, so reads never pass the end. For
  // example, with totals 3 and 2, item 1 takes values 0..2 and item 2 takes values 3..4 of each
  // stream.
  for (int k = 1; k <= kFactorWeightItems; ++k) {
    const size_t n = static_cast<size_t>(set.total[static_cast<size_t>(k)]) + 1;  // index 0: no category
    auto& codes = set.code[static_cast<size_t>(k)];
    auto& counts = set.count[static_cast<size_t>(k)];
    auto& ag = set.agari[static_cast<size_t>(k)];
    auto& pa = set.pace[static_cast<size_t>(k)];
    auto& so = set.soha[static_cast<size_t>(k)];
    codes.assign(n, std::string());
    counts.assign(n, 0);
    ag.assign(n, 0.0f);
    pa.assign(n, 0.0f);
    so.assign(n, 0.0f);
    for (size_t j = 1; j < n; ++j) {
      codes[j] = streams[0].values[streams[0].next++];
      const std::string& countText = streams[1].values[streams[1].next++];
      std::optional<int32_t> c = ParseWhole(countText);
      if (!c) {
        errors.push_back({streams[1].name, "項目" + std::to_string(k) + "の区分" + std::to_string(j) +
                                               "の出走数が数値ではありません: " + countText});
        return std::nullopt;
      }
      counts[j] = *c;
      // The three weight cursors advance with the code and count cursors, one value each per
      // category.
      float* targets[3] = {&ag[j], &pa[j], &so[j]};
      for (int w = 0; w < 3; ++w) {
        ValueStream& s = streams[2 + w];
        const std::string& text = s.values[s.next++];
        std::optional<float> v = ParseSingle(text);
        if (!v) {
          errors.push_back({s.name, "項目" + std::to_string(k) + "の区分" + std::to_string(j) +
                                        "のウエイトが数値ではありません: " + text});
          return std::nullopt;
        }
        *targets[w] = *v;
      }
    }
  }
  return set;
}

// Reports values that load without error but would break the calculation; the set itself is only
// read. Counts are checked for every item, but the weight bound only for item 1's categories.
std::vector<FactorWeightError> CalculationFaults(const FactorWeightSet& set) {
  // A predicted speed is written as the whole part of a million times its
  // km/h, which a 64-bit whole number holds up to about 9.2e12 km/h; the 29
  // other items add at most 20 km/h each to the sum.
  constexpr float kMaxBaseWeight = 9e12f;
  std::vector<FactorWeightError> faults;
  const auto where = [](int k, int j) { return "項目" + std::to_string(k) + "の区分" + std::to_string(j); };
  for (int k = 1; k <= kFactorWeightItems; ++k) {
    for (int j = 1; j <= set.Total(k); ++j) {
      // A negative count is reported under the count file's name, since that file is where the
      // counts come from.
      if (const int32_t count = set.Count(k, j); count < 0)
        faults.push_back({FactorWeightFileName(set.surface, FactorWeightFile::ItemCategoryCount),
                          where(k, j) + "の出走数が負の数です: " + std::to_string(count)});
    }
  }
  const std::pair<FactorWeightFile, float (FactorWeightSet::*)(int, int) const> weights[] = {
      {FactorWeightFile::AgariWeightData, &FactorWeightSet::Agari},
      {FactorWeightFile::PaceWeightData, &FactorWeightSet::Pace},
      {FactorWeightFile::SohaWeightData, &FactorWeightSet::Soha}};
  std::set<std::pair<std::string, int>> named;  // file and category of a weight named
  for (const auto& [file, weight] : weights) {
    const std::string name = FactorWeightFileName(set.surface, file);
    for (int j = 1; j <= set.Total(1); ++j) {
      const float w = (set.*weight)(1, j);
      if (std::fabs(w) <= kMaxBaseWeight) continue;
      // The jump set reads its three weights from one file: named once.
      if (!named.emplace(name, j).second) continue;
      char text[32];
      // to_chars writes the shortest text that reads back as the same float, e.g. "1e+13".
      const auto end = std::to_chars(text, text + sizeof text, w).ptr;
      faults.push_back({name, where(1, j) + "のウエイトが範囲外です: " + std::string(text, end)});
    }
  }
  return faults;
}

}  // namespace konshu
