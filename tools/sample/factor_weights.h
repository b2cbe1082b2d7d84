#pragma once
// The sample's factor-weight files: for turf (Siba), dirt (Dirt) and jumps
// (Shog) the totals, category codes, starter counts and weights of the 30
// factor items, in the folder OPTION1N of the sample's application folder.
//
// Each item's category list enumerates the codes that the item's rule can
// give on that surface's tracks (turf 10-22, dirt 23-29, jumps 51-59),
// written without looking at the sample's runs, so a code that a
// categoriser should not produce falls into no category. Item 1 holds the
// base speeds of each year; the other items hold deltas of a few tenths of a
// km/h up to about 2.5 (the course item up to about +6); a few rare
// categories carry weights above 20 km/h, which the predicted speeds leave
// out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace konshu::sample {

// Writes the 16 files (6 turf, 6 dirt, 4 jumps) into `option1nDir`, CP932
// text with CR LF line ends: one line per item, quoted codes blank-padded to
// the item's field width, bare numbers. The same seed gives the same bytes.
void WriteSampleFactorWeights(const std::filesystem::path& option1nDir, uint32_t seed);

// The category codes of item k (1 to 30) on a surface ("Siba", "Dirt" or
// "Shog"), unpadded, in file order.
std::vector<std::string> SampleCategoryCodes(const std::string& surfaceStem, int k);

}  // namespace konshu::sample
