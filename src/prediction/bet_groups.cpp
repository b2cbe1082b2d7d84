/*
 * Maps ranked list places to bet groups and back, names the groups, and picks a trio's horse
 * numbers out of a trifecta label in a given order.
 */
#include "prediction/bet_groups.h"

namespace konshu {

int BetGroupSize(BetShape shape) { return shape == BetShape::Pair ? 6 : 7; }

BetGroup BetGroupOfPlace(BetShape shape, int place) {
  if (place < 1) return BetGroup::None;
  const int size = BetGroupSize(shape);
  // For pairs (size 6), place 7 gives (7-1)/6 = 1, 準本線, and place 19 gives 3, none; the place < 1
  // check keeps place 0 from landing in group 0.
  switch ((place - 1) / size) {
    case 0: return BetGroup::Honsen;
    case 1: return BetGroup::Junhonsen;
    case 2: return BetGroup::Fukuhei;
    default: return BetGroup::None;
  }
}

PlaceRange BetGroupPlaces(BetShape shape, BetGroup group) {
  const int size = BetGroupSize(shape);
  int index = 0;
  switch (group) {
    case BetGroup::Honsen: index = 0; break;
    case BetGroup::Junhonsen: index = 1; break;
    case BetGroup::Fukuhei: index = 2; break;
    case BetGroup::None: return {};
  }
  // For trios, 準本線 has index 1 and size 7, giving places 8 to 14.
  return {index * size + 1, (index + 1) * size};
}

std::string_view BetGroupName(BetGroup group) {
  switch (group) {
    case BetGroup::Honsen: return "本線";
    case BetGroup::Junhonsen: return "準本線";
    case BetGroup::Fukuhei: return "伏兵";
    case BetGroup::None: break;
  }
  return {};
}

std::array<std::string, 3> TrifectaOrderHorses(std::string_view trifectaLabel, const TrifectaOrder& order) {
  std::array<std::string, 3> out;
  if (trifectaLabel.size() < 6) return out;
  for (int k = 0; k < 3; ++k)
    out[static_cast<size_t>(k)] = std::string(trifectaLabel.substr(static_cast<size_t>(order.take[static_cast<size_t>(k)]) * 2, 2));
  return out;
}

}  // namespace konshu
