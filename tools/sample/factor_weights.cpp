/*
 * Generates deterministic sample factor-weight files for turf, dirt and jumps. SampleCategoryCodes
 * builds each item's code list from fixed tables and helper builders. For every code, StarterCount
 * and CategoryWeights derive a starter count and weights from SohaDelta plus a seeded Noise value.
 * WriteSampleFactorWeights loops over surfaces and items, gathers one line per item into each
 * file's line list, and writes the files as CP932. Jumps carry only the whole-run weights, so they
 * get four files where the flat surfaces get six.
 */
#include "sample/factor_weights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/factorweights.h"
#include "common/numtext.h"
#include "common/textlines.h"
#include "sample/rng.h"

namespace konshu::sample {

namespace {

std::string Two(int v) { return ZeroPadded(v, 2); }

// Both ends are included; width 0 gives bare numbers, while Range(1, 6, 2) gives "01" to "06".
std::vector<std::string> Range(int from, int to, int width = 0) {
  std::vector<std::string> out;
  for (int v = from; v <= to; ++v) out.push_back(width > 0 ? ZeroPadded(v, width) : WholeText(v));
  return out;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

enum class Kind { Turf, Dirt, Jumps };

// Throws on an unknown stem, so a misspelt surface fails loudly instead of producing empty lists.
Kind KindOf(const std::string& stem) {
  if (stem == "Siba") return Kind::Turf;
  if (stem == "Dirt") return Kind::Dirt;
  if (stem == "Shog") return Kind::Jumps;
  throw std::invalid_argument("unknown surface stem " + stem);
}

// The JRA racecourses as the course item's venue letter, and the meetings a
// year has at most.
const std::vector<std::string> kVenueLetters = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A"};
const std::vector<std::string> kMeetings = Range(1, 6, 2);
// Each rail code is two characters wide; the last entry is two blanks.
const std::vector<std::string> kRails = {"A ", "B ", "C ", "D ", "  "};
// Grade codes (code kind 2003) of flat and of jump races.
const std::vector<std::string> kFlatGrades = {"A", "B", "C", "D", "E", "L", " "};
const std::vector<std::string> kAllGrades = {"A", "B", "C", "D", "E", "F", "G", "H", "L", " "};
// The first two characters of the race-symbol codes (code kind 2006).
const std::vector<std::string> kSymbolPrefixes = {"00", "02", "03", "04", "A0", "A1", "A2", "A3", "A4", "B0",
                                                  "C0", "D0", "E0", "F0", "G0", "H0", "I0", "J0", "K0", "L0",
                                                  "M0", "N0", "N2", "N3", "N4"};
// Horse-symbol codes (code kind 2204) other than "00".
const std::vector<std::string> kHorseSymbols = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                                "11", "12", "15", "16", "17", "18", "19", "20", "21", "22",
                                                "23", "24", "25", "26", "27", "31", "40", "41"};
// Margin codes (code kind 2102).
const std::vector<std::string> kMargins = {"   ", " 12", " 34", " 14", "1  ", "112", "114", "134", "2  ",
                                           "212", "214", "3  ", "312", "4  ", "5  ", "6  ", "7  ", "734",
                                           "8  ", "9  ", "A  ", "D  ", "H  ", "K  ", "T  ", "Z  "};
// Apprentice codes (code kind 2303).
const std::vector<std::string> kApprentice = {"0", "1", "2", "3", "4", "9"};

// Codes are venue letter, then track (turf and jumps only), then meeting, then rail (turf only),
// then the optional K. For example, turf venue 4 track 11 meeting 01 rail A gives "41101A ", dirt
// venue 1 meeting 01 gives "101", and jumps track 51 gives "15101".
std::vector<std::string> CourseCodes(Kind kind) {
  std::vector<std::string> out;
  for (const auto& v : kVenueLetters) {
    // Each venue yields its plain codes; venue 8 also yields a second set ending in K.
    for (const char* k : {"", "K"}) {
      if (*k != '\0' && v != "8") continue;  // only venue 08 gets K (races from 2023-04-22)
      for (const auto& m : kMeetings) {
        if (kind == Kind::Dirt) {
          out.push_back(v + m + k);
          continue;
        }
        if (kind == Kind::Jumps) {
          for (int t = 51; t <= 59; ++t) out.push_back(v + WholeText(t) + m + k);
          continue;
        }
        // Turf: tracks 11 to 20 as they are (21 and 22 are written 17 and 18);
        // the straight course (10) of venue 04 takes the frame number.
        for (int t = 11; t <= 20; ++t) {
          // For each venue and meeting on turf, this gives 10 tracks × 5 rails = 50 codes.
          for (const auto& rail : kRails) out.push_back(v + WholeText(t) + m + rail + k);
        }
        if (v == "4") {
          for (int frame = 1; frame <= 8; ++frame) {
            // The frame is one digit, so these codes are one character shorter than the track
            // codes; venue 4 gains 8 × 5 = 40 of them per meeting.
            for (const auto& rail : kRails) out.push_back(v + WholeText(frame) + m + rail + k);
          }
        }
      }
    }
  }
  return out;
}

std::vector<std::string> DistanceClassCodes(Kind kind) {
  // q: 1 turf (00-22), 2 dirt 23/24, 3 every other track; s: the previous
  // run's class or data kind A/B; then D for equal distances, 2 for longer,
  // 1 otherwise; on q = 3 no D and B is written A; 132 and 131 end as 111,
  // 231 as 211.
  const std::vector<std::string> s = {"1", "2", "3", "A", "B"};
  std::vector<std::string> out;
  auto add = [&](std::string code) {
    // A rewritten code can already be in the list, and the find below keeps just one copy: q=1,
    // prev=3, d=2 gives "132", which becomes "111", already added from prev=1, d=1.
    if (code == "132" || code == "131") code = "111";
    if (code == "231") code = "211";
    if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  };
  std::vector<std::string> qs;
  if (kind == Kind::Turf) qs = {"1"};
  if (kind == Kind::Dirt) qs = {"2", "3"};  // tracks 25-29 count as "other"
  if (kind == Kind::Jumps) qs = {"3"};
  for (const auto& q : qs) {
    for (const auto& prev : s) {
      if (q == "3") {
        // q = 3 therefore gives 4 previous classes × 2 distance marks, at most 8 codes before the
        // rewrites.
        if (prev == "B") continue;
        for (const std::string d : {"1", "2"}) add(q + prev + d);
      } else {
        for (const std::string d : {"1", "2", "D"}) add(q + prev + d);
      }
    }
  }
  return out;
}

// Item 12 in the order the age charts read it: the male codes in ascending
// order from position 1, the female codes from position 34 ("240" included,
// though the rule writes it "241": it keeps the female ages in their places
// and has no starters), the geldings after them. Jump races start at 40
// months, so their 20 male codes are followed by the first 13 gelding codes
// to fill positions 21 to 33.
std::vector<std::string> AgeCodes(Kind kind) {
  // Flat starts at 27 months and jumps at 40.
  const int least = kind == Kind::Jumps ? 40 : 27;
  std::set<int> months;
  // Months above 42 fold into thirds: 43 and 44 both give 43, 45 to 47 give 44, and 90 gives 59.
  // The set merges these, leaving 33 month values on the flat (27 to 59) and 20 for jumps (40 to
  // 59).
  for (int m = least; m <= 90; ++m) months.insert(m > 42 ? m / 3 + 29 : m);
  std::vector<std::string> male, female, geldings;
  for (int m : months) {
    male.push_back("1" + Two(m));
    female.push_back("2" + Two(m));
    std::string code = "3" + Two(m);
    // Every gelding up to 33 months shares "334", and 340 becomes "341". The find below merges the
    // duplicate this creates, leaving 25 gelding codes on the flat and 19 for jumps.
    if (m <= 33) code = "334";
    if (code == "340") code = "341";
    if (std::find(geldings.begin(), geldings.end(), code) == geldings.end()) geldings.push_back(code);
  }
  std::vector<std::string> out = male;
  const size_t femaleAt = 33;
  size_t g = 0;
  while (out.size() < femaleAt && g < geldings.size()) out.push_back(geldings[g++]);
  Append(out, female);
  // Whatever geldings were not used for filling come after the female codes.
  out.insert(out.end(), geldings.begin() + static_cast<std::ptrdiff_t>(g), geldings.end());
  return out;
}

std::vector<std::string> IntervalCodes() {
  std::vector<std::string> out;
  for (const std::string v : {"1", "2"}) {
    for (int e = 1; e <= 39; ++e) {
      // e = 1 gives "11010" and e = 39 gives "11390"; v = 2 with e = 34 would give "21340" and is
      // skipped.
      std::string code = v + ZeroPadded(1000 + 10 * e, 4);
      if (code != "21340") out.push_back(code);  // written 21040
    }
    // Each prefix therefore gives 41 codes, except prefix 2, which gives 40.
    out.push_back(v + "1520");
    out.push_back(v + "1780");
  }
  return out;
}

std::vector<std::string> PreviousSpeedCodes(Kind kind) {
  std::vector<std::string> out;
  for (const std::string letter : {"S", "D", "G"}) {
    for (const std::string cls : {"1", "2", "3"}) {
      for (int speed = 6; speed <= 30; ++speed) {
        std::string code = letter + cls + WholeText(speed);
        // Jumps drop these four codes, leaving 221 codes against 225 (3 letters × 3 classes × 25
        // speeds) on the flat.
        if (kind == Kind::Jumps && (code == "D112" || code == "D117" || code == "D313" || code == "S26")) continue;
        out.push_back(code);
      }
    }
  }
  return out;
}

std::vector<std::string> BandCodes(int bands) {
  std::vector<std::string> out;
  // BandCodes(30) gives "10", "11", up to "130": 31 codes, each a "1" followed by the band.
  for (int b = 0; b <= bands; ++b) out.push_back("1" + WholeText(b));
  return out;
}

}  // namespace

std::vector<std::string> SampleCategoryCodes(const std::string& surfaceStem, int k) {
  const Kind kind = KindOf(surfaceStem);
  const bool jumps = kind == Kind::Jumps;
  std::vector<std::string> out;
  // Item numbers outside 1 to 30 fall to the default and get an empty list.
  switch (k) {
    // This gives 11 years; 2026 is listed but StarterCount gives it no starters.
    case 1: return Range(2016, 2026);
    case 2: return CourseCodes(kind);
    case 3: return DistanceClassCodes(kind);
    case 4:
      // 48 to 65 without 55 gives 17 codes.
      for (int w = 48; w <= 65; ++w)
        if (w != 55) out.push_back(WholeText(w));
      return out;
    case 5: out = {"00"}; Append(out, Range(1, 66)); return out;
    case 6:
      if (jumps) return kSymbolPrefixes;
      for (const auto& g : kFlatGrades)
        for (const auto& s : kSymbolPrefixes) out.push_back(g + s);
      return out;
    case 7: return Range(11, 19);
    case 8: return Range(0, 30);
    case 9: return Range(1, 50, 3);
    case 10:
      // 96 to 114 in steps of 2 gives 10 codes; 296 to 314 without 300 gives 9 more.
      for (int v = 96; v <= 114; v += 2) out.push_back(ZeroPadded(v, 3));
      for (int v = 296; v <= 314; v += 2)
        if (v != 300) out.push_back(ZeroPadded(v, 3));
      return out;
    case 11: out = {"50"}; Append(out, Range(52, 70)); return out;
    case 12: return AgeCodes(kind);
    case 13: out = {"00"}; Append(out, Range(0, 89)); return out;
    case 14: return IntervalCodes();
    case 15: return Range(0, 39);
    case 16:
    case 17: return BandCodes(30);
    case 18:
      for (const std::string band : {"20", "23", "28", "33", "38", "43"}) {
        if (jumps) {
          out.push_back("0" + band + "0");
        } else {
          for (const auto& a : kApprentice) out.push_back("0" + band + a);
        }
      }
      return out;
    case 19: out = Range(10, 19); out.push_back("110"); return out;
    // "0" comes first, then 25 to 46, then the negatives from -60 to -1.
    case 20: out = {"0"}; Append(out, Range(25, 46)); Append(out, Range(-60, -1)); return out;
    case 21: return PreviousSpeedCodes(kind);
    case 22:
      if (jumps) return kAllGrades;
      for (int d = 1000; d <= 4000; d += 50) out.push_back(WholeText(d));
      return out;
    case 23:
      // Distance classes 1 to 3 on the flat; jump races always take class 1.
      out = {"10"};
      // The flat gives "10" plus 11-19, 21-29 and 31-39, 28 codes in all; jumps give "10" plus
      // 11-19, 10 codes.
      for (int c = 1; c <= (jumps ? 1 : 3); ++c) Append(out, Range(c * 10 + 1, c * 10 + 9));
      return out;
    case 24:
      // Turf and dirt get "011" to "181"; dirt and jumps get the odd numbers 1 to 13, so dirt gets
      // both sets.
      if (kind == Kind::Turf || kind == Kind::Dirt) {
        for (int u = 1; u <= 18; ++u) out.push_back(Two(u) + "1");
      }
      if (kind == Kind::Dirt || jumps) Append(out, Range(1, 14, 2));
      return out;
    // The horse symbols come first, then "011" to "121".
    case 25: out = kHorseSymbols; for (int m = 1; m <= 12; ++m) out.push_back(Two(m) + "1"); return out;
    case 26:
      for (int r = 1; r <= 57; ++r) out.push_back("00" + Two(r));
      out.push_back("0099");
      // Each margin code is prefixed "+", so it cannot collide with the "00rr" rank codes above.
      for (const auto& m : kMargins) out.push_back("+" + m);
      return out;
    case 27: return Range(1, 12, 2);
    case 28: return Range(8, jumps ? 14 : 18, 2);
    case 29:
      for (int w = 1; w <= 4; ++w)
        for (int g = 0; g <= 4; ++g)
          for (int band = 1; band <= 4; ++band) out.push_back(WholeText(w) + WholeText(g) + Two(band));
      return out;
    case 30:
      // The one- and two-digit forms of 5 to 9 are both listed as separate codes.
      out = {"5", "6", "7", "8", "9", "06", "07", "08", "09"};
      Append(out, Range(10, 50));
      return out;
    default: return out;
  }
}

namespace {

// A number in [-1, 1] fixed by the seed, the surface, the item and the code.
double Noise(uint32_t seed, Kind kind, int k, const std::string& code, uint64_t salt = 0) {
  // The 64-bit FNV-1a offset basis and prime hash the code. The seed, the surface, the item and
  // the salt are then shifted apart before being XORed in, so each salt gives a separate draw for
  // the same code.
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the code
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ull;
  Rng rng(h ^ (static_cast<uint64_t>(seed) << 20) ^ (static_cast<uint64_t>(kind) << 8) ^
          static_cast<uint64_t>(k) ^ (salt << 40));
  // rng.Real() is scaled by 2x - 1.
  return rng.Real() * 2.0 - 1.0;
}

double Lead(const std::string& code) { return LeadingNumber(code); }

// The last-3F (agari), pace and whole-run (soha) weights of one category, in km/h.
struct Weights {
  double agari = 0, pace = 0, soha = 0;
};

// The whole-run delta of a category, km/h, before noise; the last-3F and
// pace deltas follow it.
double SohaDelta(Kind kind, int k, const std::string& code) {
  switch (k) {
    case 2: return 2.4;
    // For example, "60" gives (60 - 54) × 0.06 = 0.36.
    case 4: return (Lead(code) - 54) * 0.06;
    case 5: return code == "00" ? -0.6 : (Lead(code) - 30) * 0.03;
    case 6: {
      char g = kind == Kind::Jumps ? ' ' : code[0];
      // Jump codes carry no grade letter, so they take the blank, which falls to -0.2.
      return g == 'A' || g == 'B' ? 0.9 : g == 'C' || g == 'D' || g == 'L' ? 0.6 : g == 'E' ? 0.3 : -0.2;
    }
    case 7: return (Lead(code) - 13) * 0.15;
    case 8: return -0.3 + 0.12 * std::min(Lead(code), 10.0);
    case 9: return 0.02 * std::min(Lead(code), 15.0) - 0.12;
    case 11: return (Lead(code) - 58) * 0.04;
    case 12: {
      double m = Lead(code.substr(1));
      // Months are read after the sex digit: "128" gives (28 - 36) × 0.08 = -0.64, and 36 months
      // or more give 0.1.
      return m < 36 ? (m - 36) * 0.08 : 0.1;
    }
    case 13: return code == "00" ? -0.3 : std::clamp((Lead(code) - 50) * 0.02, -1.0, 0.8);
    case 14: {
      double e = Lead(code.substr(2, 2));
      // The interval is read from the third and fourth characters: "11520" gives 52, hence -0.6,
      // and "11270" gives 27, hence -0.3.
      return e >= 52 ? -0.6 : e == 27 ? -0.3 : 0.05;
    }
    case 15: return std::clamp((20 - Lead(code)) * 0.06, -1.2, 0.6);
    case 16:
    // The band follows the leading "1": "110" gives (10 - 3) × 0.1 = 0.7, and the clamp caps high
    // bands at 0.8.
    case 17: return std::clamp((Lead(code.substr(1)) - 3) * 0.1, -0.3, 0.8);
    case 19: return code == "110" ? 0.5 : (Lead(code) - 12) * 0.12;
    // Every negative code gives -1.0.
    case 20: return code == "0" ? -0.3 : Lead(code) < 0 ? -1.0 : (Lead(code) - 35) * 0.06;
    case 21: {
      double speed = Lead(code.substr(2));
      return std::clamp((speed - 16) * 0.4, -2.5, 2.5);
    }
    case 22: {
      if (kind == Kind::Jumps) return code == "F" || code == "G" || code == "H" ? 0.4 : -0.1;
      // Longer distances are slower: 2000 on turf gives -(400 / 1000) × 1.2 = -0.48.
      return -(Lead(code) - 1600) / 1000 * (kind == Kind::Turf ? 1.2 : 1.0);
    }
    // Only the second digit counts: "27" gives (7 - 4) × 0.08 = 0.24.
    case 23: return code == "10" ? -0.2 : (Lead(code.substr(1)) - 4) * 0.08;
    case 24: {
      double u = Lead(code.substr(0, 2));
      return (8 - u) * 0.02;
    }
    case 26: {
      if (code[0] == '+') return 0.35;
      double r = Lead(code);
      // Rank codes "00rr": ranks up to 7 give 0.5, rank 17 gives 0.5 - 10 × 0.04 = 0.1, and "0099"
      // gives 0.
      return r == 99 ? 0.0 : r <= 7 ? 0.5 : 0.5 - (r - 7) * 0.04;
    }
    case 29: {
      // The second character is the going digit 0 to 4; heavier going adds speed on dirt and takes
      // it away on turf and jumps.
      int going = code[1] - '0';
      if (kind == Kind::Dirt) return going >= 3 ? 0.4 : going == 2 ? 0.2 : 0.0;
      return going == 4 ? -1.5 : going == 3 ? -0.8 : going == 2 ? -0.3 : 0.1;
    }
    case 30: return std::clamp((Lead(code) - 25) * 0.05, -1.0, 1.25);
    default: return 0.0;
  }
}

Weights CategoryWeights(uint32_t seed, Kind kind, int k, const std::string& code) {
  Weights w;
  // Item 1 holds absolute base speeds, not deltas; turf "2020" gets a drift of 0.12 plus up to
  // ±0.05 of noise on each of 56.7, 54.3 and 54.9.
  if (k == 1) {
    // Base speeds of the year.
    double drift = (Lead(code) - 2016) * 0.03 + 0.05 * Noise(seed, kind, k, code);
    if (kind == Kind::Turf) return {56.7 + drift, 54.3 + drift, 54.9 + drift};
    if (kind == Kind::Dirt) return {52.3 + drift, 54.7 + drift, 53.7 + drift};
    return {49.5 + drift, 49.5 + drift, 49.5 + drift};
  }
  // Rare, implausible categories with weights the predictions must leave out.
  if ((k == 21 && Lead(code.substr(2)) <= 6) || (k == 20 && code == "-60") || (k == 13 && code == "0")) {
    double big = k == 20 ? -22.0 : 24.0;
    return {big, big, big};
  }
  // The course item gets five times the noise of the others.
  const double spread = k == 2 ? 1.5 : 0.3;
  double soha = SohaDelta(kind, k, code) + spread * Noise(seed, kind, k, code);
  // Jumps keep only the soha weights, so all three values are the same.
  if (kind == Kind::Jumps) return {soha, soha, soha};
  w.soha = soha;
  // Agari runs at 1.15 times soha and pace at 0.9 times, each with its own small noise from salts
  // 1 and 2.
  w.agari = soha * 1.15 + 0.1 * Noise(seed, kind, k, code, 1);
  w.pace = soha * 0.9 + 0.1 * Noise(seed, kind, k, code, 2);
  return w;
}

// Starters of a category: spread over every band the reliability marks use
// (0, 1-5, 6-10, 11-20, 21 up to the top limit, above it), the years of
// item 1 large, and 2026, outside the data's years, empty, like item 12's "240".
int32_t StarterCount(uint32_t seed, Kind kind, int k, const std::string& code) {
  // u maps Noise from [-1, 1] onto [0, 1], using salt 3 so that it is independent of the weights.
  double u = (Noise(seed, kind, k, code, 3) + 1.0) / 2.0;
  // Years get 4000 to 7000 starters; 2026 gets none.
  if (k == 1) return code == "2026" ? 0 : 4000 + static_cast<int32_t>(u * 3000);
  if (k == 12 && code == "240") return 0;  // listed for the charts, never given
  if (u < 0.08) return 0;
  // Spread log-evenly over 0 to 3000: u = 0.5 gives floor(√3001) - 1 = 53, and u = 1 gives 3000.
  // Together with the 8% that get 0, this reaches every reliability band.
  return static_cast<int32_t>(std::floor(std::exp(u * std::log(3001.0)))) - 1;
}

// Rounds to three decimals before narrowing to float, so the text shows at most three decimals.
float Thousandths(double v) { return static_cast<float>(std::round(v * 1000.0) / 1000.0); }

std::string Quoted(const std::string& code, int width) {
  std::string padded = code;
  // Pads with blanks to the field width; a longer code is cut to the width.
  padded.resize(static_cast<size_t>(width), ' ');
  return "\"" + padded + "\"";
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  // Any open failure or later write failure throws with the path; Ok is checked once, after every
  // line has been written.
  LineWriter out(path, LineWriter::Mode::Truncate);
  if (!out.IsOpen()) throw std::runtime_error("cannot write " + path.string());
  for (const auto& line : lines) out.WriteLine(Utf8ToCp932(line));
  if (!out.Ok()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void WriteSampleFactorWeights(const std::filesystem::path& option1nDir, uint32_t seed) {
  // The folder is made first, so each WriteLines call only creates files.
  std::filesystem::create_directories(option1nDir);
  const std::vector<std::pair<Surface, Kind>> surfaces = {
      {Surface::Turf, Kind::Turf}, {Surface::Dirt, Kind::Dirt}, {Surface::Jumps, Kind::Jumps}};
  for (const auto& [surface, kind] : surfaces) {
    const std::string stem(SurfaceStem(surface));
    std::vector<std::string> totals, codes, counts, agari, pace, soha;
    for (int k = 1; k <= kFactorItemCount; ++k) {
      const std::vector<std::string> list = SampleCategoryCodes(stem, k);
      // The totals line lists how many codes each item has, in item order.
      totals.push_back(WholeText(static_cast<int64_t>(list.size())));
      // Each item gives one line per file: codes, starter counts, then the three weights, with the
      // same code order in every one.
      std::vector<std::string> c, n, a, p, s;
      for (const auto& code : list) {
        c.push_back(Quoted(code, FactorCodeWidth(k)));
        n.push_back(WholeText(StarterCount(seed, kind, k, code)));
        Weights w = CategoryWeights(seed, kind, k, code);
        a.push_back(SingleText(Thousandths(w.agari)));
        p.push_back(SingleText(Thousandths(w.pace)));
        s.push_back(SingleText(Thousandths(w.soha)));
      }
      codes.push_back(PlainLine(c));
      counts.push_back(PlainLine(n));
      agari.push_back(PlainLine(a));
      pace.push_back(PlainLine(p));
      soha.push_back(PlainLine(s));
    }
    // The names as the program spells them (OPTION1N\...), written in this folder.
    auto fileIn = [&](FactorWeightFile f) {
      std::string name = FactorWeightFileName(surface, f);
      // Drops everything up to the first '/' so the file lands directly in option1nDir; a name
      // with no '/' makes find return npos, and npos + 1 wraps to 0, so the whole name is kept.
      return option1nDir / name.substr(name.find('/') + 1);
    };
    WriteLines(fileIn(FactorWeightFile::TotalData), totals);
    WriteLines(fileIn(FactorWeightFile::ItemCategory), codes);
    WriteLines(fileIn(FactorWeightFile::ItemCategoryCount), counts);
    WriteLines(fileIn(FactorWeightFile::SohaWeightData), soha);
    // Jumps get no agari or pace files, which gives 6 + 6 + 4 files across the three surfaces.
    if (surface != Surface::Jumps) {
      WriteLines(fileIn(FactorWeightFile::AgariWeightData), agari);
      WriteLines(fileIn(FactorWeightFile::PaceWeightData), pace);
    }
  }
}

}  // namespace konshu::sample
