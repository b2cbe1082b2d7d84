/*
 * Builds the odds of every pool for one race from per-horse win chances. Each horse in the book
 * gets the weight exp(1.5 × strength), normalised so the weights sum to 1. Exacta, trifecta, trio,
 * wide, place and bracket chances are then derived through ExactaProb and TrifectaProb. OddsOf
 * turns a chance and a pool's payback share into odds in tenths, and Rank gives the popularity
 * within each pool. Vectors are indexed by horse number (size 19), by OddsBook::Pair and Triple
 * keys, or by the frame pair f * 9 + g. The view decides whether scratched horses stay in the
 * book.
 */
#include "sample/oddsbook.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace konshu::sample {
namespace {

// Chances below this give zero odds, which Rank then leaves without a popularity.
constexpr double kTiny = 1e-7;

int OddsOf(double prob, double payback, int maxTenths) {
  if (prob < kTiny) return 0;
  // The odds in tenths are payback divided by chance, floored and then held between 10 (odds 1.0)
  // and the pool's cap; for example, chance 0.25 with payback 0.8 gives 32, odds 3.2.
  const double tenths = std::floor(payback / prob * 10.0);
  return static_cast<int>(std::clamp(tenths, 10.0, static_cast<double>(maxTenths)));
}

// Popularity: 1 for the lowest odds; combinations without votes get none.
void Rank(const std::vector<int>& odds, const std::vector<int>& keys, std::vector<int>& ninki) {
  std::vector<int> order;
  for (int k : keys)
    if (odds[static_cast<size_t>(k)] > 0) order.push_back(k);
  // stable_sort keeps key order among equal odds, so ties still get distinct ranks with the
  // earlier key first; for example, odds 35, 20, 35 for keys 1, 2, 3 give ranks 2, 1, 3. Zero-odds
  // keys, and slots outside keys, keep what ninki held.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return odds[static_cast<size_t>(a)] < odds[static_cast<size_t>(b)]; });
  for (size_t i = 0; i < order.size(); ++i) ninki[static_cast<size_t>(order[i])] = static_cast<int>(i) + 1;
}

}  // namespace

// Eight or more starters pay three places, five to seven pay two, and fewer pay no place.
int PlacesPaid(int starters) { return starters >= 8 ? 3 : starters >= 5 ? 2 : 0; }

OddsBook MakeOddsBook(const Race& race, OddsView view) {
  OddsBook b;
  const int n = static_cast<int>(race.runners.size());
  b.n = n;
  // All 19 slots start out of the race; slot 0 and horse numbers with no runner stay out.
  b.out.assign(19, true);
  b.p.assign(19, 0.0);
  double sum = 0;
  for (const Runner& r : race.runners) {
    // Before race day a scratched horse is still priced and ranked; the final view leaves it out.
    if (r.scratched && view == OddsView::Final) continue;
    b.out[static_cast<size_t>(r.umaban)] = false;
    // For example, strengths 1 and 0 give weights of about 4.48 and 1, so the two chances become
    // about 0.818 and 0.182 after normalising.
    b.p[static_cast<size_t>(r.umaban)] = std::exp(1.5 * r.strength);
    sum += b.p[static_cast<size_t>(r.umaban)];
  }
  // Dividing by the running horses' total makes their chances sum to 1; horses that are out stay
  // at 0, and an empty field leaves every chance at 0.
  for (double& x : b.p) x = sum > 0 ? x / sum : 0;
  int starters = 0;
  for (int a = 1; a <= n; ++a) starters += b.Runs(a) ? 1 : 0;
  b.places = PlacesPaid(starters);
  // Bracket quinella is sold only with nine or more starters.
  b.bracketSold = starters >= 9;

  b.win.assign(19, 0);
  b.winNinki.assign(19, 0);
  b.placeLow.assign(19, 0);
  b.placeHigh.assign(19, 0);
  b.placeNinki.assign(19, 0);
  std::vector<int> horses;
  for (int a = 1; a <= n; ++a)
    if (b.Runs(a)) horses.push_back(a);
  for (const Runner& r : race.runners) {
    if (!b.Runs(r.umaban)) continue;
    // The final win odds are the runner's own; earlier ones follow the chances.
    b.win[static_cast<size_t>(r.umaban)] =
        view == OddsView::Final && r.oddsTenths > 0 ? r.oddsTenths : OddsOf(b.p[static_cast<size_t>(r.umaban)], 0.8, 9999);
  }
  Rank(b.win, horses, b.winNinki);

  auto ex = [&](int a, int c) { return ExactaProb(b.p, a, c); };
  auto tri = [&](int a, int c, int d) { return TrifectaProb(b.p, a, c, d); };

  b.quinella.assign(19 * 19, 0);
  b.exacta.assign(19 * 19, 0);
  b.wideLow.assign(19 * 19, 0);
  b.wideHigh.assign(19 * 19, 0);
  b.quinellaNinki.assign(19 * 19, 0);
  b.exactaNinki.assign(19 * 19, 0);
  b.wideNinki.assign(19 * 19, 0);
  b.trio.assign(19 * 19 * 19, 0);
  b.trifecta.assign(19 * 19 * 19, 0);
  b.trioNinki.assign(19 * 19 * 19, 0);
  b.trifectaNinki.assign(19 * 19 * 19, 0);
  std::vector<double> trioProb(19 * 19 * 19, 0.0);
  std::vector<int> pairKeys, exactaKeys, trioKeys, trifectaKeys;
  for (int a : horses) {
    for (int c : horses) {
      if (a == c) continue;
      b.exacta[static_cast<size_t>(OddsBook::Pair(a, c))] = OddsOf(ex(a, c), 0.75, 999999);
      exactaKeys.push_back(OddsBook::Pair(a, c));
      if (a < c) {
        // A quinella chance is the exacta chance in both orders, stored under the key with the
        // lower horse number first.
        b.quinella[static_cast<size_t>(OddsBook::Pair(a, c))] = OddsOf(ex(a, c) + ex(c, a), 0.775, 999999);
        pairKeys.push_back(OddsBook::Pair(a, c));
      }
      for (int d : horses) {
        if (d == a || d == c) continue;
        const double pt = tri(a, c, d);
        b.trifecta[static_cast<size_t>(OddsBook::Triple(a, c, d))] = OddsOf(pt, 0.725, 9999999);
        trifectaKeys.push_back(OddsBook::Triple(a, c, d));
        int s[3] = {a, c, d};
        std::sort(s, s + 3);
        // The six finishing orders of each set of three horses add up into one trio chance under
        // the sorted key.
        trioProb[static_cast<size_t>(OddsBook::Triple(s[0], s[1], s[2]))] += pt;
      }
    }
  }
  for (int a : horses)
    for (int c : horses)
      for (int d : horses)
        if (a < c && c < d) {
          const int key = OddsBook::Triple(a, c, d);
          b.trio[static_cast<size_t>(key)] = OddsOf(trioProb[static_cast<size_t>(key)], 0.75, 999999);
          trioKeys.push_back(key);
        }
  // Wide: both horses among the first three; place: the horse among the paid places.
  for (int a : horses) {
    for (int c : horses) {
      if (a >= c) continue;
      double pw = 0;
      for (int d : horses) {
        if (d == a || d == c) continue;
        int s[3] = {a, c, d};
        std::sort(s, s + 3);
        // Summing the trio chances over every third horse gives the chance that both a and c
        // finish in the first three.
        pw += trioProb[static_cast<size_t>(OddsBook::Triple(s[0], s[1], s[2]))];
      }
      const int low = OddsOf(pw, 0.775, 99999);
      b.wideLow[static_cast<size_t>(OddsBook::Pair(a, c))] = low;
      // The upper wide odds are half again the lower, for example 40 gives 60, capped at 99999.
      b.wideHigh[static_cast<size_t>(OddsBook::Pair(a, c))] = std::min(99999, low + low / 2);
    }
  }
  for (int a : horses) {
    double pp = b.p[static_cast<size_t>(a)];
    for (int c : horses)
      if (c != a) pp += ex(c, a);
    // The place chance adds winning and finishing second, plus finishing third only when three
    // places are paid.
    if (b.places == 3)
      for (int c : horses)
        for (int d : horses)
          if (c != a && d != a && c != d) pp += tri(c, d, a);
    const int low = b.places == 0 ? 0 : OddsOf(pp, 0.8, 9999);
    b.placeLow[static_cast<size_t>(a)] = low;
    // For example, a lower odds of 12 gives an upper odds of 12 + 6 + 1 = 19.
    b.placeHigh[static_cast<size_t>(a)] = std::min(9999, low + low / 2 + 1);
  }
  Rank(b.placeLow, horses, b.placeNinki);
  Rank(b.quinella, pairKeys, b.quinellaNinki);
  Rank(b.wideLow, pairKeys, b.wideNinki);
  Rank(b.exacta, exactaKeys, b.exactaNinki);
  Rank(b.trio, trioKeys, b.trioNinki);
  Rank(b.trifecta, trifectaKeys, b.trifectaNinki);

  // Bracket quinella over the frames of the running horses.
  b.bracket.assign(81, 0);
  b.bracketNinki.assign(81, 0);
  std::vector<double> bp(81, 0.0);
  std::vector<int> frameOf(19, 0);
  std::vector<int> frameCount(9, 0);
  for (const Runner& r : race.runners) {
    // Frames are taken from every runner, out or not, but only running horses count toward a
    // frame's size.
    frameOf[static_cast<size_t>(r.umaban)] = r.frame;
    if (b.Runs(r.umaban)) frameCount[static_cast<size_t>(r.frame)] += 1;
  }
  for (int a : horses)
    for (int c : horses)
      if (a < c) {
        int f = frameOf[static_cast<size_t>(a)], g = frameOf[static_cast<size_t>(c)];
        if (f > g) std::swap(f, g);
        // Each running pair adds its quinella chance to its frame pair, with the smaller frame
        // first.
        bp[static_cast<size_t>(f * 9 + g)] += ex(a, c) + ex(c, a);
      }
  std::vector<int> bracketKeys;
  if (b.bracketSold) {
    for (int f = 1; f <= 8; ++f)
      for (int g = f; g <= 8; ++g) {
        // A same-frame bracket exists only when two running horses share that frame; a mixed
        // bracket needs a running horse in each frame.
        const bool exists = f == g ? frameCount[static_cast<size_t>(f)] >= 2
                                   : frameCount[static_cast<size_t>(f)] > 0 && frameCount[static_cast<size_t>(g)] > 0;
        if (!exists) continue;
        b.bracket[static_cast<size_t>(f * 9 + g)] = OddsOf(bp[static_cast<size_t>(f * 9 + g)], 0.775, 99999);
        bracketKeys.push_back(f * 9 + g);
      }
  }
  // When brackets are not sold the key list is empty, so bracketNinki stays all zero.
  Rank(b.bracket, bracketKeys, b.bracketNinki);
  return b;
}

}  // namespace konshu::sample
