/*
 * Generates the sample world's texts from fixed word tables drawn through Rng. Horse names come
 * from two words or from one word and invented katakana syllables, and people's names from family
 * and given pieces kept in kanji, katakana and Latin in step. Owners, breeders, birthplaces, silks
 * and special-race names come from small tables of their own. HorseNamer keeps every kana name it
 * has returned, so one namer does not repeat a name. The UTF-8 helpers step through text by code
 * point: DecodeAt and Encode serve ToHalfWidthKana, and Utf8Length and Utf8Prefix count characters
 * for the nine-character horse limit and the four-character short names.
 */
#include "sample/names.h"

#include <array>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace konshu::sample {
namespace {

// A kana text paired with its Latin spelling; names join both sides of the same entries in the
// same order, so the two forms stay matched.
struct Word {
  const char* kana;
  const char* latin;
};

// Parts of horse names: two of them make a name.
const std::vector<Word>& HorseWords() {
  // Built once on first use and returned by reference. Next joins two entries, and its length
  // check later rejects combinations over nine characters, such as a six-character word with a
  // four-character one.
  static const std::vector<Word> words = {
      {"サクラ", "Sakura"},     {"ゴールド", "Gold"},     {"シップ", "Ship"},      {"ブライト", "Bright"},
      {"ウインド", "Wind"},     {"スター", "Star"},       {"キング", "King"},      {"クイーン", "Queen"},
      {"ミラクル", "Miracle"},  {"ドリーム", "Dream"},    {"ハヤテ", "Hayate"},    {"カゼ", "Kaze"},
      {"ソラ", "Sora"},         {"ウミ", "Umi"},          {"ヤマ", "Yama"},        {"ツキ", "Tsuki"},
      {"ヒカリ", "Hikari"},     {"ホシ", "Hoshi"},        {"ユメ", "Yume"},        {"アサ", "Asa"},
      {"ヨル", "Yoru"},         {"ハナ", "Hana"},         {"モミジ", "Momiji"},    {"ツバサ", "Tsubasa"},
      {"リュウ", "Ryu"},        {"トラ", "Tora"},         {"タカ", "Taka"},        {"ライオン", "Lion"},
      {"ブルー", "Blue"},       {"レッド", "Red"},        {"シルバー", "Silver"},  {"ブラック", "Black"},
      {"ホワイト", "White"},    {"グリーン", "Green"},    {"ローズ", "Rose"},      {"リリー", "Lily"},
      {"エース", "Ace"},        {"ジェット", "Jet"},      {"ロケット", "Rocket"},  {"サンダー", "Thunder"},
      {"ストーム", "Storm"},    {"レイン", "Rain"},       {"スノー", "Snow"},      {"サン", "Sun"},
      {"ムーン", "Moon"},       {"ノヴァ", "Nova"},       {"コメット", "Comet"},   {"オーラ", "Aura"},
      {"ルーチェ", "Luce"},     {"ステラ", "Stella"},     {"ソレイユ", "Soleil"},  {"ヴェント", "Vento"},
      {"マーレ", "Mare"},       {"テラ", "Terra"},        {"フェザー", "Feather"}, {"アロー", "Arrow"},
      {"ブレイブ", "Brave"},    {"ハート", "Heart"},      {"ソウル", "Soul"},      {"スピリット", "Spirit"},
      {"マジック", "Magic"},    {"ロード", "Road"},       {"ウェイ", "Way"},       {"ゲート", "Gate"},
      {"タワー", "Tower"},      {"キャッスル", "Castle"}, {"パレス", "Palace"},    {"ガーデン", "Garden"},
      {"フォレスト", "Forest"}, {"リバー", "River"},      {"レイク", "Lake"},      {"ヒル", "Hill"},
      {"ピーク", "Peak"},       {"クラウン", "Crown"},    {"ジュエル", "Jewel"},   {"パール", "Pearl"},
      {"ルビー", "Ruby"},       {"エメラルド", "Emerald"}, {"ダイヤ", "Dia"},      {"オパール", "Opal"},
      {"メロディ", "Melody"},   {"リズム", "Rhythm"},     {"ソング", "Song"},      {"ダンス", "Dance"},
      {"ワルツ", "Waltz"},      {"ボレロ", "Bolero"},     {"ファイン", "Fine"},    {"グランド", "Grand"},
      {"ロイヤル", "Royal"},    {"ノーブル", "Noble"},    {"マイティ", "Mighty"},  {"スマート", "Smart"},
      {"ラッキー", "Lucky"},    {"ハッピー", "Happy"},    {"スイート", "Sweet"},   {"クール", "Cool"},
      {"ワイルド", "Wild"},     {"フリー", "Free"},       {"トップ", "Top"},       {"ベスト", "Best"},
      {"ネオ", "Neo"},          {"メイ", "Mei"},          {"ユウ", "Yu"},          {"カイ", "Kai"},
      {"レオ", "Leo"},          {"ミオ", "Mio"},          {"リオ", "Rio"},         {"ノア", "Noa"},
      {"エル", "El"},           {"ラン", "Run"},          {"ダッシュ", "Dash"},    {"ビート", "Beat"},
      {"フラッシュ", "Flash"},  {"スパーク", "Spark"},    {"ブレイズ", "Blaze"},   {"フレイム", "Flame"},
      {"アイス", "Ice"},        {"フロスト", "Frost"},    {"ミスト", "Mist"},      {"クラウド", "Cloud"},
      {"ヴィクトリー", "Victory"}, {"グローリー", "Glory"}, {"オナー", "Honor"},   {"プライド", "Pride"},
      {"ウイナー", "Winner"},   {"チャンプ", "Champ"},    {"ヒーロー", "Hero"},    {"レジェンド", "Legend"},
  };
  return words;
}

// One name part in three scripts; MakePersonName joins the same column of a family piece and a
// given piece.
struct NamePiece {
  const char* kanji;
  const char* kana;
  const char* latin;
};

const std::vector<NamePiece>& FamilyNames() {
  static const std::vector<NamePiece> v = {
      {"田中", "タナカ", "Tanaka"},     {"佐藤", "サトウ", "Sato"},       {"鈴木", "スズキ", "Suzuki"},
      {"高橋", "タカハシ", "Takahashi"}, {"伊藤", "イトウ", "Ito"},        {"渡辺", "ワタナベ", "Watanabe"},
      {"山本", "ヤマモト", "Yamamoto"}, {"中村", "ナカムラ", "Nakamura"},  {"小林", "コバヤシ", "Kobayashi"},
      {"加藤", "カトウ", "Kato"},       {"吉田", "ヨシダ", "Yoshida"},     {"山田", "ヤマダ", "Yamada"},
      {"佐々木", "ササキ", "Sasaki"},   {"松本", "マツモト", "Matsumoto"}, {"井上", "イノウエ", "Inoue"},
      {"木村", "キムラ", "Kimura"},     {"林", "ハヤシ", "Hayashi"},       {"清水", "シミズ", "Shimizu"},
      {"山崎", "ヤマザキ", "Yamazaki"}, {"森", "モリ", "Mori"},            {"池田", "イケダ", "Ikeda"},
      {"橋本", "ハシモト", "Hashimoto"}, {"阿部", "アベ", "Abe"},          {"石川", "イシカワ", "Ishikawa"},
      {"前田", "マエダ", "Maeda"},      {"藤田", "フジタ", "Fujita"},      {"小川", "オガワ", "Ogawa"},
      {"岡田", "オカダ", "Okada"},      {"後藤", "ゴトウ", "Goto"},        {"長谷川", "ハセガワ", "Hasegawa"},
      {"村上", "ムラカミ", "Murakami"}, {"近藤", "コンドウ", "Kondo"},     {"石井", "イシイ", "Ishii"},
      {"坂本", "サカモト", "Sakamoto"}, {"遠藤", "エンドウ", "Endo"},      {"青木", "アオキ", "Aoki"},
      {"藤井", "フジイ", "Fujii"},      {"西村", "ニシムラ", "Nishimura"}, {"福田", "フクダ", "Fukuda"},
      {"太田", "オオタ", "Ota"},        {"三浦", "ミウラ", "Miura"},       {"岡本", "オカモト", "Okamoto"},
      {"松田", "マツダ", "Matsuda"},    {"中川", "ナカガワ", "Nakagawa"},  {"原田", "ハラダ", "Harada"},
      {"竹内", "タケウチ", "Takeuchi"}, {"和田", "ワダ", "Wada"},          {"久保", "クボ", "Kubo"},
      {"横山", "ヨコヤマ", "Yokoyama"}, {"川田", "カワダ", "Kawada"},      {"戸崎", "トサキ", "Tosaki"},
      {"岩田", "イワタ", "Iwata"},      {"丸山", "マルヤマ", "Maruyama"},  {"菅原", "スガワラ", "Sugawara"},
      {"永野", "ナガノ", "Nagano"},     {"大野", "オオノ", "Ono"},         {"野中", "ノナカ", "Nonaka"},
      {"北村", "キタムラ", "Kitamura"}, {"浜中", "ハマナカ", "Hamanaka"},  {"富田", "トミタ", "Tomita"},
  };
  return v;
}

// MakePersonName chooses between this list and the female list by its female flag.
const std::vector<NamePiece>& MaleGivenNames() {
  static const std::vector<NamePiece> v = {
      {"一郎", "イチロウ", "Ichiro"}, {"健太", "ケンタ", "Kenta"},     {"翔", "ショウ", "Sho"},
      {"大輔", "ダイスケ", "Daisuke"}, {"拓也", "タクヤ", "Takuya"},   {"裕二", "ユウジ", "Yuji"},
      {"誠", "マコト", "Makoto"},      {"豊", "ユタカ", "Yutaka"},     {"正之", "マサユキ", "Masayuki"},
      {"圭太", "ケイタ", "Keita"},     {"勇気", "ユウキ", "Yuki"},     {"洋平", "ヨウヘイ", "Yohei"},
      {"典弘", "ノリヒロ", "Norihiro"}, {"和生", "カズオ", "Kazuo"},   {"武史", "タケシ", "Takeshi"},
      {"亮", "リョウ", "Ryo"},         {"悠", "ユウ", "Yu"},           {"陸", "リク", "Riku"},
      {"颯太", "ソウタ", "Sota"},      {"蓮", "レン", "Ren"},          {"大地", "ダイチ", "Daichi"},
      {"康太", "コウタ", "Kota"},      {"優作", "ユウサク", "Yusaku"},  {"信二", "シンジ", "Shinji"},
      {"晃", "アキラ", "Akira"},       {"修", "オサム", "Osamu"},      {"博", "ヒロシ", "Hiroshi"},
      {"正人", "マサト", "Masato"},    {"直人", "ナオト", "Naoto"},    {"幸四郎", "コウシロウ", "Koshiro"},
      {"剛", "ツヨシ", "Tsuyoshi"},    {"哲也", "テツヤ", "Tetsuya"},  {"隆", "タカシ", "Takashi"},
      {"智", "サトシ", "Satoshi"},     {"航", "ワタル", "Wataru"},     {"樹", "イツキ", "Itsuki"},
  };
  return v;
}

const std::vector<NamePiece>& FemaleGivenNames() {
  static const std::vector<NamePiece> v = {
      {"奈々", "ナナ", "Nana"}, {"美咲", "ミサキ", "Misaki"}, {"彩", "アヤ", "Aya"},
      {"恵", "メグミ", "Megumi"},     {"莉子", "リコ", "Riko"},     {"優奈", "ユウナ", "Yuna"},
      {"明日香", "アスカ", "Asuka"},  {"千尋", "チヒロ", "Chihiro"},
  };
  return v;
}

// Upper-cases ASCII letters byte by byte; the cast to unsigned char keeps toupper defined for
// bytes at 0x80 and above.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Decodes one UTF-8 code point at `i`, advancing it.
char32_t DecodeAt(const std::string& s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
  // otherwise four. For example, 0xE3 starts a three-byte katakana character.
  int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text is shortened to the bytes that are left, so the
  // reads below stay inside s and i ends exactly at s.size().
  if (i + static_cast<size_t>(len) > s.size()) len = static_cast<int>(s.size() - i);
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  // Each continuation byte adds its low six bits; for example, E3 82 A2 gives 0x3 << 12 | 0x02 <<
  // 6 | 0x22 = 0x30A2.
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  i += static_cast<size_t>(len);
  return cp;
}

// Writes a code point as one, two or three UTF-8 bytes chosen by its range, the reverse of
// DecodeAt for those lengths.
void Encode(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// Tries up to 1000 random names and keeps the first one that is at most nine characters long and
// not yet given by this namer. A rejected try draws everything again, including the
// two-words-or-made-up choice.
KanaName HorseNamer::Next(Rng& rng) {
  // 56 entries; a made-up name joins their kana parts and their Latin parts in the same order.
  static const std::vector<Word> syllables = {
      {"ア", "a"},  {"イ", "i"},  {"ウ", "u"},   {"エ", "e"},  {"オ", "o"},  {"カ", "ka"}, {"キ", "ki"}, {"ク", "ku"},
      {"ケ", "ke"}, {"コ", "ko"}, {"サ", "sa"},  {"シ", "shi"}, {"ス", "su"}, {"セ", "se"}, {"ソ", "so"}, {"タ", "ta"},
      {"チ", "chi"}, {"ツ", "tsu"}, {"テ", "te"}, {"ト", "to"}, {"ナ", "na"}, {"ニ", "ni"}, {"ネ", "ne"}, {"ノ", "no"},
      {"ハ", "ha"}, {"ヒ", "hi"}, {"フ", "fu"},  {"ホ", "ho"}, {"マ", "ma"}, {"ミ", "mi"}, {"ム", "mu"}, {"メ", "me"},
      {"モ", "mo"}, {"ヤ", "ya"}, {"ユ", "yu"},  {"ヨ", "yo"}, {"ラ", "ra"}, {"リ", "ri"}, {"ル", "ru"}, {"レ", "re"},
      {"ロ", "ro"}, {"ワ", "wa"}, {"ガ", "ga"},  {"ギ", "gi"}, {"ゴ", "go"}, {"ザ", "za"}, {"ジ", "ji"}, {"ダ", "da"},
      {"デ", "de"}, {"ド", "do"}, {"バ", "ba"},  {"ビ", "bi"}, {"ブ", "bu"}, {"ベ", "be"}, {"ボ", "bo"}, {"ン", "n"},
  };
  const auto& words = HorseWords();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string kana, latin;
    if (rng.Chance(0.5)) {
      // Two words.
      const Word& a = rng.Of(words);
      const Word& b = rng.Of(words);
      // Drawing the same entry twice rejects the whole try, not just the second word.
      if (&a == &b) continue;
      kana = std::string(a.kana) + b.kana;
      latin = std::string(a.latin) + " " + b.latin;
    } else {
      // A word and a made-up name of three or four sounds, in either order.
      const Word& a = rng.Of(words);
      std::string made, madeLatin;
      const int n = rng.Int(3, 4);
      for (int k = 0; k < n; ++k) {
        // The first syllable is drawn from indexes 0 to 54 and later ones from 0 to 55, so the
        // last entry, ン, never starts a made-up name.
        const Word& s = syllables[static_cast<size_t>(rng.Int(0, static_cast<int>(syllables.size()) - (k == 0 ? 2 : 1)))];
        made += s.kana;
        madeLatin += s.latin;
      }
      // Only the first letter is capitalised, for example syllables ka, so, ra give "Kasora";
      // every Latin syllable begins with a lowercase ASCII letter.
      madeLatin[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(madeLatin[0])));
      if (rng.Chance(0.5)) {
        kana = made + a.kana;
        latin = madeLatin + " " + a.latin;
      } else {
        kana = std::string(a.kana) + made;
        latin = std::string(a.latin) + " " + madeLatin;
      }
    }
    // Counts characters, not bytes: each katakana here is three UTF-8 bytes, so nine characters
    // are 27 bytes.
    if (Utf8Length(kana) > 9) continue;
    // insert fails for a kana name already given, which forces another try; only the kana is
    // checked, not the Latin form.
    if (!used_.insert(kana).second) continue;
    return {kana, latin};
  }
  // Practically unreachable: a numbered name keeps names unique.
  std::string kana = "ナンバー" + std::to_string(used_.size());
  used_.insert(kana);
  return {kana, "Number " + std::to_string(used_.size())};
}

PersonName MakePersonName(Rng& rng, bool female) {
  const NamePiece& f = rng.Of(FamilyNames());
  const NamePiece& g = female ? rng.Of(FemaleGivenNames()) : rng.Of(MaleGivenNames());
  PersonName n;
  n.kanji = std::string(f.kanji) + "\u3000" + g.kanji;
  n.kana = std::string(f.kana) + "\u3000" + g.kana;
  n.latin = Upper(f.latin) + " " + g.latin;
  // The short name drops the blank and keeps the first four characters, so a two-plus-two kanji
  // name stays whole, while a three-character family name keeps only one given-name character.
  n.shortName = Utf8Prefix(std::string(f.kanji) + g.kanji, 4);
  return n;
}

std::string MakeOwnerName(Rng& rng) {
  static const std::vector<std::string> firms = {"（株）", "（有）", "合同会社"};
  static const std::vector<std::string> stems = {"サンライズ", "ホースクラブ", "レーシング", "ファーム", "ステーブル",
                                                 "ブルーム", "スカイ", "オーシャン", "ノースヒル", "グリーン"};
  // Two owners in five are people, written as the kanji name with its blank removed. The rest are
  // a firm marker plus two stems, which may be the same stem twice.
  if (rng.Chance(0.4)) {
    // The sex is drawn as the argument, before the name pieces, with one chance in five of a
    // female name.
    const PersonName p = MakePersonName(rng, rng.Chance(0.2));
    std::string k = p.kanji;
    const std::string blank = "\u3000";
    const size_t at = k.find(blank);
    if (at != std::string::npos) k.erase(at, blank.size());
    return k;
  }
  return rng.Of(firms) + rng.Of(stems) + rng.Of(stems);
}

std::string MakeBreederName(Rng& rng) {
  static const std::vector<std::string> stems = {"社台", "白老", "ノーザン", "下河辺", "千代田", "岡田", "谷川", "坂東",
                                                 "村田", "新冠", "静内", "三石", "浦河", "錦岡", "天羽", "ヤナガワ"};
  // The first ending is listed twice and so fills two of the five slots.
  static const std::vector<std::string> ends = {"牧場", "ファーム", "スタッド", "牧場", "ステーブル"};
  const std::string name = rng.Of(stems) + rng.Of(ends);
  // Half of the breeders get the firm marker in front.
  return rng.Chance(0.5) ? "（有）" + name : name;
}

std::string MakeBirthplace(Rng& rng) {
  static const std::vector<std::string> places = {"日高町", "新ひだか町", "浦河町", "安平町", "新冠町", "千歳市",
                                                  "むかわ町", "様似町", "平取町", "えりも町", "白老町", "洞爺湖町",
                                                  "鹿児島県", "青森県", "米", "愛"};
  return rng.Of(places);
}

std::string MakeSilks(Rng& rng) {
  static const std::vector<std::string> colours = {"青", "赤", "白", "黄", "緑", "紫", "桃", "水色", "茶", "黒", "橙", "えび"};
  static const std::vector<std::string> patterns = {"",       "白星散らし", "黒山形一本輪", "赤二本輪", "黄縦縞",
                                                    "緑襷",   "白十字襷",   "青菱山形",     "黒鋸歯形", "白一本輪"};
  static const std::vector<std::string> sleeves = {"", "袖黄", "袖赤一本輪", "袖白縦縞", "袖青", "袖緑一本輪"};
  std::string s = rng.Of(colours);
  const std::string& p = rng.Of(patterns);
  // Empty pattern and sleeve entries mean none, so a silks text runs from a colour alone up to
  // colour, pattern and sleeve joined by full-width commas.
  if (!p.empty()) s += "，" + p;
  const std::string& v = rng.Of(sleeves);
  if (!v.empty()) s += "，" + v;
  return s;
}

SpecialRaceName MakeSpecialRaceName(Rng& rng, bool jump, bool graded) {
  static const std::vector<Word> stems = {
      {"冬桜", "Fuyuzakura"}, {"白梅", "Shiraume"}, {"寒椿", "Kantsubaki"}, {"水仙", "Suisen"},   {"北風", "Kitakaze"},
      {"霜月", "Shimotsuki"}, {"銀嶺", "Ginrei"},   {"蒼穹", "Sokyu"},      {"雪華", "Sekka"},    {"初霜", "Hatsushimo"},
      {"暁", "Akatsuki"},     {"月光", "Gekko"},    {"星影", "Hoshikage"},  {"朝霧", "Asagiri"},  {"若駒", "Wakakoma"},
      {"寒菊", "Kangiku"},    {"風花", "Kazahana"}, {"氷雨", "Hisame"},     {"紅梅", "Kobai"},    {"錦秋", "Kinshu"},
      {"葉牡丹", "Habotan"},  {"千両", "Senryo"},   {"黒潮", "Kuroshio"},   {"鳴門", "Naruto"},   {"伊吹", "Ibuki"},
  };
  const Word& s = rng.Of(stems);
  // Jump races take their own two suffixes, chosen by graded. Flat races draw one of three
  // suffixes for each kind, and the stakes suffix is in both flat lists.
  if (jump) {
    if (graded) return {std::string(s.kana) + "ジャンプステークス", std::string(s.latin) + " Jump Stakes"};
    return {std::string(s.kana) + "ジャンプ特別", std::string(s.latin) + " Jump Tokubetsu"};
  }
  if (graded) {
    switch (rng.Int(0, 2)) {
      case 0: return {std::string(s.kana) + "ステークス", std::string(s.latin) + " Stakes"};
      case 1: return {std::string(s.kana) + "カップ", std::string(s.latin) + " Cup"};
      default: return {std::string(s.kana) + "記念", std::string(s.latin) + " Kinen"};
    }
  }
  switch (rng.Int(0, 2)) {
    case 0: return {std::string(s.kana) + "特別", std::string(s.latin) + " Tokubetsu"};
    case 1: return {std::string(s.kana) + "賞", std::string(s.latin) + " Sho"};
    default: return {std::string(s.kana) + "ステークス", std::string(s.latin) + " Stakes"};
  }
}

// Looks each code point of the katakana block up in the table, handles the long-vowel mark and the
// ideographic space separately, and re-encodes every other code point unchanged.
std::string ToHalfWidthKana(const std::string& utf8) {
  // Full-width katakana U+30A1..U+30F4 to half-width (U+FF61..U+FF9F).
  static const std::array<const char*, 84> table = {
      "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ", "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ", "ｺﾞ",
      "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ", "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ", "ﾃ", "ﾃﾞ",
      "ﾄ", "ﾄﾞ", "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ", "ﾍ", "ﾍﾞ", "ﾍﾟ",
      "ﾎ", "ﾎﾞ", "ﾎﾟ", "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ", "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "ﾜ",
      "ﾜ", "ｲ", "ｴ", "ｦ", "ﾝ", "ｳﾞ"};
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = DecodeAt(utf8, i);
    // The table has 84 entries, one for each code point from U+30A1 to U+30F4. A voiced kana
    // becomes a base kana plus a separate voicing mark; for example, U+30AC is entry 11, "ｶﾞ".
    if (cp >= 0x30A1 && cp <= 0x30F4) {
      out += table[cp - 0x30A1];
    } else if (cp == 0x30FC) {
      out += "ｰ";
    } else if (cp == 0x3000) {
      // The ideographic space that MakePersonName puts in readings becomes a one-byte ASCII space.
      out += ' ';
    } else {
      Encode(out, cp);
    }
  }
  return out;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so a three-character katakana text
// of nine bytes gives 3.
size_t Utf8Length(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Steps over whole code points with DecodeAt and returns the bytes before the n-th one; an n past
// the end returns the whole text, and n = 0 returns an empty string.
std::string Utf8Prefix(const std::string& utf8, size_t n) {
  size_t i = 0;
  size_t count = 0;
  while (i < utf8.size() && count < n) {
    DecodeAt(utf8, i);
    ++count;
  }
  return utf8.substr(0, i);
}

}  // namespace konshu::sample
