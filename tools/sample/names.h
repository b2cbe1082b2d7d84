#pragma once
// Names of the sample world: horses (katakana, at most nine characters, each
// used once), people (kanji with a katakana reading and a Latin form),
// owners, breeders, birthplaces, silks and special races. All texts are UTF-8.
#include <string>
#include <unordered_set>

#include "sample/rng.h"

namespace konshu::sample {

struct KanaName {
  std::string kana;   // full-width katakana
  std::string latin;  // Latin letters, "Sakura Gold"
};

// Horse and breeding-horse names: no name is given twice by one generator.
class HorseNamer {
 public:
  KanaName Next(Rng& rng);
  size_t used() const { return used_.size(); }

 private:
  std::unordered_set<std::string> used_;
};

struct PersonName {
  std::string kanji;      // family name, full-width blank, given name
  std::string kana;       // reading in full-width katakana, the same blank between
  std::string latin;      // "TANAKA Ichiro" style
  std::string shortName;  // at most four characters, as race cards show it
};

PersonName MakePersonName(Rng& rng, bool female);

std::string MakeOwnerName(Rng& rng);
std::string MakeBreederName(Rng& rng);
std::string MakeBirthplace(Rng& rng);
std::string MakeSilks(Rng& rng);

struct SpecialRaceName {
  std::string name;   // Japanese
  std::string latin;  // Latin letters
};
// A special race name; `jump` gives a jump-race name, `graded` a stakes name.
SpecialRaceName MakeSpecialRaceName(Rng& rng, bool jump, bool graded);

// Full-width katakana to half-width katakana (other characters unchanged).
std::string ToHalfWidthKana(const std::string& utf8);

// Number of characters of a UTF-8 text.
size_t Utf8Length(const std::string& utf8);
// The first `n` characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& utf8, size_t n);

}  // namespace konshu::sample
