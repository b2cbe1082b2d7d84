#pragma once
// The bet groups: a ranked list of pairs or trios is cut into 本線, 準本線
// and 伏兵 by list place, and every trifecta trio A, B, C is bet in six
// orders. One place for every user: the hit evaluation, the sheets, the
// display and the ticket files.
#include <array>
#include <string>
#include <string_view>

namespace konshu {

enum class BetGroup { None, Honsen, Junhonsen, Fukuhei };

// What the list holds: pairs (groups of 6 places) or trios (groups of 7).
enum class BetShape { Pair, Trio };

// Bets in one group: 6 pairs or 7 trios.
int BetGroupSize(BetShape shape);

// The group of list place `place` (1-based): pairs 1-6 本線, 7-12 準本線,
// 13-18 伏兵; trios 1-7, 8-14, 15-21; any other place none.
BetGroup BetGroupOfPlace(BetShape shape, int place);

// The first and last list place of a group (0 and -1 for None).
struct PlaceRange {
  int first = 0;
  int last = -1;
};
PlaceRange BetGroupPlaces(BetShape shape, BetGroup group);

// "本線", "準本線", "伏兵" (UTF-8), empty for None.
std::string_view BetGroupName(BetGroup group);

// The six trifecta orders of a trio A, B, C (predicted order): 第1順
// A→B→C, 第2順 A→C→B, 第3順 B→A→C, 第4順 B→C→A, 第5順 C→A→B, 第6順 C→B→A.
struct TrifectaOrder {
  std::string_view name;       // "第1順" ... (UTF-8)
  std::array<int, 3> take;     // positions (0 A, 1 B, 2 C) in the order bet
};
inline constexpr std::array<TrifectaOrder, 6> kTrifectaOrders = {{
    {"第1順", {0, 1, 2}},
    {"第2順", {0, 2, 1}},
    {"第3順", {1, 0, 2}},
    {"第4順", {1, 2, 0}},
    {"第5順", {2, 0, 1}},
    {"第6順", {2, 1, 0}},
}};

// The three two-character horse numbers of a six-character trifecta label
// in the given order; empty texts when the label is shorter than six.
std::array<std::string, 3> TrifectaOrderHorses(std::string_view trifectaLabel, const TrifectaOrder& order);

}  // namespace konshu
