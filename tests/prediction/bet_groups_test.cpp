/*
 * Pins which group each ranked place of a pair or trio list falls in, the place range each group
 * covers, the group names, and how each of the six trifecta orders rearranges the three horses of
 * a six-character trio label.
 */
#include "prediction/bet_groups.h"

#include <gtest/gtest.h>

namespace konshu {
namespace {

TEST(BetGroups, ListPlacesCutIntoTheThreeGroups) {
  struct Case {
    BetShape shape;
    int place;
    BetGroup group;
  };
  // Pairs cut after places 6, 12 and 18, and trios after 7, 14 and 21. Place 0, negative places
  // and places past the last cut all fall into None.
  const Case cases[] = {
      {BetShape::Pair, 0, BetGroup::None},       {BetShape::Pair, 1, BetGroup::Honsen},
      {BetShape::Pair, 6, BetGroup::Honsen},     {BetShape::Pair, 7, BetGroup::Junhonsen},
      {BetShape::Pair, 12, BetGroup::Junhonsen}, {BetShape::Pair, 13, BetGroup::Fukuhei},
      {BetShape::Pair, 18, BetGroup::Fukuhei},   {BetShape::Pair, 19, BetGroup::None},
      {BetShape::Trio, 1, BetGroup::Honsen},     {BetShape::Trio, 7, BetGroup::Honsen},
      {BetShape::Trio, 8, BetGroup::Junhonsen},  {BetShape::Trio, 14, BetGroup::Junhonsen},
      {BetShape::Trio, 15, BetGroup::Fukuhei},   {BetShape::Trio, 21, BetGroup::Fukuhei},
      {BetShape::Trio, 22, BetGroup::None},      {BetShape::Trio, -3, BetGroup::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BetGroupOfPlace(c.shape, c.place), c.group) << "place " << c.place;

  EXPECT_EQ(BetGroupPlaces(BetShape::Pair, BetGroup::Junhonsen).first, 7);
  EXPECT_EQ(BetGroupPlaces(BetShape::Pair, BetGroup::Junhonsen).last, 12);
  EXPECT_EQ(BetGroupPlaces(BetShape::Trio, BetGroup::Fukuhei).first, 15);
  EXPECT_EQ(BetGroupPlaces(BetShape::Trio, BetGroup::Fukuhei).last, 21);
  // None covers no places: its range comes back with first above last, so a loop from first to
  // last runs zero times.
  EXPECT_GT(BetGroupPlaces(BetShape::Trio, BetGroup::None).first, BetGroupPlaces(BetShape::Trio, BetGroup::None).last);

  EXPECT_EQ(BetGroupName(BetGroup::Honsen), "本線");
  EXPECT_EQ(BetGroupName(BetGroup::Junhonsen), "準本線");
  EXPECT_EQ(BetGroupName(BetGroup::Fukuhei), "伏兵");
  EXPECT_EQ(BetGroupName(BetGroup::None), "");
}

TEST(BetGroups, SixTrifectaOrdersOfATrio) {
  // With the label 020301, orders one to six read its two-digit fields in the sequences 123, 132,
  // 213, 231, 312 and 321.
  const char* expected[6][3] = {{"02", "03", "01"}, {"02", "01", "03"}, {"03", "02", "01"},
                                {"03", "01", "02"}, {"01", "02", "03"}, {"01", "03", "02"}};
  const char* names[6] = {"第1順", "第2順", "第3順", "第4順", "第5順", "第6順"};
  for (size_t k = 0; k < kTrifectaOrders.size(); ++k) {
    EXPECT_EQ(kTrifectaOrders[k].name, names[k]);
    const auto horses = TrifectaOrderHorses("020301", kTrifectaOrders[k]);
    for (size_t p = 0; p < 3; ++p) EXPECT_EQ(horses[p], expected[k][p]) << names[k];
  }
  // A label of only two horses yields an empty first horse rather than a partial order.
  EXPECT_EQ(TrifectaOrderHorses("0203", kTrifectaOrders[0])[0], "");
}

}  // namespace
}  // namespace konshu
