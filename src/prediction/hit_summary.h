#pragma once
// The latest hit of each bet type in a race, as the hit summary tekichu.txt
// prints it: a label, the combination, the payout and the pick (point
// number, a blank, the popularity). Texts are CP932 bytes.
#include <string>

namespace konshu {

struct HitSummaryCell {
  std::string label = std::string(10, ' ');  // ten blanks until a hit fills it
  std::string combination;
  std::string payout;
  std::string pick;
};

struct HitSummary {
  HitSummaryCell umaren;      // 馬連
  HitSummaryCell wide1;       // ワイド, first hit
  HitSummaryCell wide2;       // second
  HitSummaryCell wide3;       // third
  HitSummaryCell umatan;      // 馬単
  HitSummaryCell sanrenpuku;  // 3連複
  HitSummaryCell sanrentan;   // 3連単

  // Every cell back to its starting state.
  void Reset() { *this = HitSummary{}; }
};

}  // namespace konshu
