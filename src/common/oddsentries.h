#pragma once
// The combination entries of the odds records O2, O4, O5 and O6, resolved
// once per layout, and the reading of an odds text.
#include <string_view>

#include "common/layout.h"

namespace konshu {

// Where entry k of an odds record stands: `Kumi` and `Odds` of entry 0,
// moved by k x `step` bytes.
struct OddsEntryFields {
  const Layout* layout = nullptr;
  int entries = 0;  // 153, 306, 816 or 4896
  int horses = 0;   // horse numbers per entry: 2 or 3
  int step = 0;     // entry size in bytes
  Field kumi0;      // Kumi of entry 0
  Field odds0;      // Odds of entry 0

  Field Kumi(int k) const { return {kumi0.pos + k * step, kumi0.width}; }
  Field Odds(int k) const { return {odds0.pos + k * step, odds0.width}; }
};

// The entry table of an odds layout: QuinellaOddsLayout(), ExactaOddsLayout(),
// TrioOddsLayout() or TrifectaOddsLayout(). Resolved by field name on the
// first call for the layout and kept.
const OddsEntryFields& OddsEntriesOf(const Layout& layout);

// The odds an odds text stands for, in single precision: the number its
// leading characters give (in tenths) divided by 10; 0 when the text is all
// "0", all "-", all "*" or all blanks over its width.
float OddsTextValue(std::string_view text);

}  // namespace konshu
