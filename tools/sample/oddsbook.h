#pragma once
// The odds of every pool of one race, from the win chances the market sees
// (Harville's rule for the combinations). Odds are in tenths; 0 means no
// votes. Horses are numbered from 1; combinations are indexed by their horse
// numbers in the order the bet names them.
#include <vector>

#include "sample/jvwriter.h"
#include "sample/world.h"

namespace konshu::sample {

struct OddsBook {
  int n = 0;                  // registered horses
  std::vector<bool> out;      // [umaban]: not running (scratched and known)
  std::vector<double> p;      // [umaban]: win chance
  std::vector<int> win, winNinki;
  int places = 3;             // place bets paid on 0, 2 or 3 places
  std::vector<int> placeLow, placeHigh, placeNinki;
  bool bracketSold = true;
  std::vector<int> bracket, bracketNinki;        // [f * 9 + g], f <= g
  std::vector<int> quinella, quinellaNinki;      // [a * 19 + b], a < b
  std::vector<int> wideLow, wideHigh, wideNinki; // [a * 19 + b], a < b
  std::vector<int> exacta, exactaNinki;          // [a * 19 + b], a != b
  std::vector<int> trio, trioNinki;              // [(a * 19 + b) * 19 + c], a < b < c
  std::vector<int> trifecta, trifectaNinki;      // [(a * 19 + b) * 19 + c], distinct

  bool Runs(int umaban) const { return umaban >= 1 && umaban <= n && !out[static_cast<size_t>(umaban)]; }
  static int Pair(int a, int b) { return a * 19 + b; }
  static int Triple(int a, int b, int c) { return (a * 19 + b) * 19 + c; }
};

OddsBook MakeOddsBook(const Race& race, OddsView view);

// Place bets by field size: 3 places from 8 starters, 2 from 5 to 7, none below.
int PlacesPaid(int starters);

}  // namespace konshu::sample
