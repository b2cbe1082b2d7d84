#pragma once
// JV-Data records of the sample world, as JV-Link delivers them (CP932
// bytes, each record ending in CR LF). Every field is placed by the layout
// tables of common/jvrecords.h; the runs those tables leave unnamed are
// filled through small tables of their own here.
#include <string>
#include <vector>

#include "sample/world.h"

namespace konshu::sample {

// What the market knew when the odds were taken: before race day the
// scratched horse still has odds.
enum class OddsView { BeforeRaceDay, Final };

class JvWriter {
 public:
  explicit JvWriter(const World& world) : w_(world) {}

  // Race record. Kind '1' and '2' carry no results; '7' and '9' carry them.
  std::string RaceDetail(const Race& race, char kind, int createdDay) const;
  // Runner record of runner `index` of the race.
  std::string RaceRunner(const Race& race, size_t index, char kind, int createdDay) const;
  std::string Payout(const Race& race, char kind, int createdDay) const;
  std::string HorseMaster(const Horse& horse, char kind, int createdDay) const;
  // Jockey master: `stored` gives the 4161-byte form of the shipped master,
  // otherwise the 4173-byte delivered form. `birthDay` is the birth date it
  // states.
  std::string JockeyMaster(const Jockey& jockey, bool stored, int birthDay, int createdDay) const;

  // Odds records O1, O2, O4, O5 and O6 of a race.
  std::vector<std::string> Odds(const Race& race, OddsView view, char kind, int createdDay) const;

 private:
  const World& w_;
};

// Full-width blanks fill a Japanese text to `width` bytes (a last odd byte
// is a half-width blank); a longer text is cut at a character boundary.
std::string JapaneseField(const std::string& utf8, int width);

}  // namespace konshu::sample
