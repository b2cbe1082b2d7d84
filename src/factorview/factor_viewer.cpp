/*
 * Builds the data of the three factor-weight viewers from fixed per-surface tables and one loaded
 * factor-weight set. SurfaceIndex turns a surface into the column 0..2 used by every table here:
 * kLayouts, kCaptions, kGridNames, kBoxes, and the legend widths and texts. LoadFactorWeightViewer
 * reads the set first and stops if that fails. Otherwise it copies the layout and fills the
 * legend, then walks items 1..30 to design and fill each grid and attach its explanation box; on
 * item 12 it also fills both age charts from the same set. WeightText, CodeText and ChartValue
 * turn the set's raw codes and single-precision weights into the texts and numbers the grids and
 * charts show.
 */
#include "factorview/factor_viewer.h"

#include <charconv>
#include <cmath>

#include "common/codec.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"

namespace konshu {
namespace {

// Number of surfaces and the second dimension of every per-surface table below, in SurfaceIndex
// order.
constexpr int kSurfaces = 3;

// Turf, dirt and jumps map to 0, 1 and 2. A value outside the three cases falls through to 0, so
// it gets the turf layout, captions and names.
int SurfaceIndex(Surface surface) {
  switch (surface) {
    case Surface::Turf:
      return 0;
    case Surface::Dirt:
      return 1;
    case Surface::Jumps:
      return 2;
  }
  return 0;
}

// ---- The window layout, per surface (turf, dirt, hurdle) --------------------

struct WindowLayout {
  const char* name;
  const char* caption;
  int clientWidth, clientHeight;
  TwipRect tab;
  const char* legendName;
  TwipRect legend;
  const char* ageTabName;
  TwipRect ageTab;
  // Caption of the third page of the F12 inner tab, the page beside the two chart pages.
  const char* gridPageCaption;
  const char* maleChart;
  TwipRect malePlace;
  const char* femaleChart;
  TwipRect femalePlace;
  // Index of the page shown on opening: 11 (F12, the age charts) for turf, 1 (F2) for dirt and
  // hurdle.
  int startPage;
  // Inner page of F12 shown on opening: 0 (牡馬) for turf, and 2 (the page named by gridPageCaption)
  // for dirt and hurdle.
  int startInnerPage;
  // Points per age chart. With firstAgeLabel the labels run 27..59 (33 points) on turf and dirt,
  // and 40..59 (20 points) on hurdle.
  int ageRows;
  int firstAgeLabel;
};

// One row per surface in SurfaceIndex order. Each rect is in twips within its container, as
// TwipRect describes.
const WindowLayout kLayouts[kSurfaces] = {
    {"FactorTURFZP", "芝予想因子 Ver.2020.7.21  201901-202503", 14340, 12510, {120, 360, 14055, 11535}, "TurfBonreiFG", {360, 12000, 13335, 375},
     "SSTab3", {360, 2040, 11775, 8295}, "馬齢（月齢）数値", "MaleAgeChart", {480, 720, 10935, 6975},
     "FemaleAgeChart", {360, 720, 10935, 6855}, 11, 0, 33, 27},
    {"FactorDIRTZP", "ダート予想因子　Ver.2020.7.21 201901-202503", 14115, 12330, {240, 240, 13695, 11535}, "DirtBonreiFG", {240, 11880, 13815, 375},
     "SSTab3", {360, 2040, 12255, 7815}, "馬齢（月齢）数値", "MaleAgeChart", {360, 600, 11415, 6975},
     "FemaleAgeChart", {360, 600, 11415, 6495}, 1, 2, 33, 27},
    {"FactorHURDZP", "障害予想因子　Ver.2020.7.21 201901-202503", 14115, 12330, {120, 120, 13815, 11175}, "shogBonreiFG", {120, 11760, 13575, 375},
     "SSTab5", {360, 2280, 12255, 8295}, "F12　馬齢（月齢）数値", "MaleAgeShogChart", {600, 720, 11175, 6615},
     "FemaleAgeShogChart", {360, 720, 11415, 6855}, 1, 2, 20, 40},
};

// Page captions of F1..F30.
const char* const kCaptions[kFactorViewerPages][kSurfaces] = {
    {"F1 開催年", "F1 開催年", "F1 開催年度"},
    {"F2 場所TC距離仮柵回次", "F2 場所TC距離回次", "F2 場所距離TC"},
    {"F3 前走距離長短・格", "F3 前走距離長短・格", "F3 前走距離乖離・格"},
    {"F4 負担重量", "F4 負担重量", "F4　負担重量"},
    {"F5 累計本賞金", "F5 累計本賞金", "F5 本賞金"},
    {"F6 馬競走記号", "F6 馬競走記号", "F6　馬競走記号"},
    {"F7 騎手複勝率", "F7 騎手複勝率", "F7　騎手複勝率"},
    {"F8 競走馬複勝率", "F8 競走馬複勝率", "F8 競走馬複勝率"},
    {"F9 経験レース数", "F9 経験レース数", "F9 経験レース数"},
    {"F10 負担重量％", "F10 負担重量%", "F10 負担重量％"},
    {"F11 馬体重", "F11 馬体重", "F11 馬体重"},
    {"F12 馬齢（月齢）", "F12 馬齢(月齢）", "F12 馬齢（月齢）"},
    {"F13 騎手アーニング", "F13 騎手アーニング", "F13 騎手アーニング"},
    {"F14 移動競走間隔", "F14 移動競走間隔", "F14 移動競走間隔"},
    {"F15 前前走オッズ", "F15 前前走オッズ", "F15 前前走オッズ"},
    {"F16 天候馬場状態", "F16 天候馬場状態", "F16 天候馬場状態"},
    {"F17 調教師アーニング", "F17　調教師アーニング", "F17 調教師アーニング"},
    {"F18 騎手年齢", "F18 騎手年齢", "F18 騎手年齢"},
    {"F19 調教師複勝率", "F19 調教師複勝率", "F19 調教師複勝率"},
    {"F20 種牡馬アーニング", "F20 種牡馬アーニング", "F20　種牡馬アーニング"},
    {"F21 レース番号", "F21 レース番号", "F21 レース番号"},
    {"F22 前前走着差", "F22 前前走着差", "F22 前前走着差"},
    {"F23 父馬(種牡馬・距離）", "F23 種牡馬複勝率", "F23　種牡馬複勝率"},
    {"F24　馬番土日", "F24　馬番土日", "F24 馬番"},
    {"F25 馬記号誕生月", "F25 馬記号誕生月", "F25 馬記号誕生月"},
    {"F26 前走タイム差", "F26 前走タイム差", "F26 前走タイム差"},
    {"F27 日次", "F27 日次", "F27 回次日次"},
    {"F28 出走頭数", "F28 出走頭数", "F28　登録頭数"},
    {"F29 前走3Fラップ比", "F29 前走3Fタイム比", "F29 前走Fタイム比"},
    {"F30 馬主アーニング", "F30 馬主アーニング", "F30 馬主アーニング"},
};

// Item grid names of items 1..30.
const char* const kGridNames[kFactorViewerPages][kSurfaces] = {
    {"YearTurfFG", "YearDirtFG", "YearHurdFG"},
    {"KijunSpeedFG", "KijunSpeedDFG", "KijunSpeedHFG"},
    {"ZensoKyoriCornerTurfFG", "ZensoKyoriCornerDirtFG", "ZensoKyoriCornerHurdFG"},
    {"FutanjuryouTurfFG", "FutanjuryouDirtFG", "FutanjuryouHurdFG"},
    {"RuikeiHonshokinTurfFG", "RuikeiHonshokinDirtFG", "RuikeiHonshokinHurdFG"},
    {"KyosokigoTurfFG", "KyosokigoDirtFG", "KyosokigoHurdFG"},
    {"KishuFukushoTurfFG", "KishuFukushoDirtFG", "KishuFukushoHurdFG"},
    {"KyosobaFukushorituTurfFG", "KyosobaFukushorituDirtFG", "KyosobaFukushorituHurdFG"},
    {"RaceSuuTurfFG", "RaceSuuDirtFG", "RaceSuuHurdFG"},
    {"FutanJuuryorituTurfFG", "FutanjuuryorituDirtFG", "FutanjuuryorituHurdFG"},
    {"BataijuuTurfFG", "BataijuuDirtFG", "BataijuuHurdFG"},
    {"BareiTurfFG", "BareiDirtFG", "BareiHurdFG"},
    {"KishuArningTurfFG", "KishuArningDirtFG", "KishuArningHurdFG"},
    {"RaceKankakuTurfFG", "RaceKankakuDirtFG", "RaceKankakuHurdFG"},
    {"ZenzenOzzTurfFG", "ZenzenOzzDirtFG", "ZenzenOzzHurdFG"},
    {"TenkoBabaTurfFG", "TenkoBabaDirtFG", "TenkoBabaHurdFG"},
    {"ChoArningTurfFG", "ChoArningDirtFG", "ChoArningHurdFG"},
    {"KishuNenreiTurfFG", "KishuNenreiDirtFG", "KishuNenreiHurdFG"},
    {"TrainerTurfFG", "TrainerDirtFG", "TrainerHurdFG"},
    {"FatherTurfFG", "FatherArningDirtFG", "FatherArningHurdFG"},
    {"RaceNoTurfFG", "RaceNoDirtFG", "RaceNoHurdFG"},
    {"ZenzensoChakusaTurfFG", "ZenzensoChakusaDirtFG", "ZenzensoChakusaHurdFG"},
    {"FFatherTurfFG", "FatherFukushorituDirtFG", "FatherFukushorituHurdFG"},
    {"UmabanTurfFG", "UmabanDirtFG", "UmabanHurdFG"},
    {"UmakigoTukiTurfFG", "UmakigoTukiDirtFG", "UmakigoTukiHurdFG"},
    {"ZensoTimediffTurfFG", "ZensoTimediffDirtFG", "ZensoTimediffHurdFG"},
    {"NichijiTurfFG", "NichijiDirtFG", "NichijiHurdFG"},
    {"ShussoTosuTurfFG", "ShussoTosuDirtFG", "ShussoTosuHurdFG"},
    {"LapTurfFG", "LapDirtFG", "LapHurdFG"},
    {"BanusiArningTurfFG", "BanusiArningDirtFG", "BanusiArningHurdFG"},
};

// The explanation box of each page per surface ("" for no box; a trailing
// '*' marks a single-line box) and the letters of the texts shown, turf,
// dirt, hurdle ('-' for none).
struct PageBoxes {
  const char* box[kSurfaces];
  // One letter per surface. Any letter but '-' indexes kTexts as letter - 'A', so only 'A' to 'T'
  // are valid. A '-' leaves a box that exists with empty text, as with F3 hurdle's Text7 and every
  // F22 box.
  const char* letters;
};
// Indexed by item k - 1, one entry for each of F1..F30.
const PageBoxes kBoxes[kFactorViewerPages] = {
    {{"Text11*", "Text11*", "Text1*"}, "AAA"},  // F1
    {{"Text5", "Text5", "Text6"}, "BTT"},  // F2
    {{"Text28", "Text28", "Text7*"}, "CC-"},  // F3
    {{"Text13*", "Text13*", "Text11*"}, "DDD"},  // F4
    {{"Text12", "Text12", "Text3*"}, "EEE"},  // F5
    {{"Text1*", "Text1", "Text12"}, "FFF"},  // F6
    {{"Text24", "Text24", "Text13"}, "GGG"},  // F7
    {{"Text2", "Text2", "Text2"}, "HHH"},  // F8
    {{"Text15", "Text15", "Text14*"}, "III"},  // F9
    {{"Text14*", "Text14*", "Text15*"}, "JJJ"},  // F10
    {{"Text29", "Text29", "Text17*"}, "KK-"},  // F11
    {{"Text6", "Text6", "Text16*"}, "LLL"},  // F12
    {{"Text30", "Text30", "Text18"}, "MM-"},  // F13
    {{"Text3", "Text3", "Text19"}, "NNN"},  // F14
    {{"Text18", "Text18", ""}, "FF-"},  // F15
    {{"Text19*", "Text19*", "Text20*"}, "OOO"},  // F16
    {{"Text21", "Text21*", "Text21*"}, "FFF"},  // F17
    {{"Text7", "Text7*", "Text22*"}, "FFF"},  // F18
    {{"Text8*", "Text8*", "Text23*"}, "FFF"},  // F19
    {{"Text9*", "Text9*", "Text10*"}, "FFF"},  // F20
    {{"Text10*", "Text10*", ""}, "FF-"},  // F21
    {{"Text23", "Text23", "Text24*"}, "---"},  // F22
    {{"Text22", "Text22", "Text9*"}, "FFF"},  // F23
    {{"Text31", "Text31", "Text5"}, "PP-"},  // F24
    {{"Text32", "Text32", "Text4"}, "KK-"},  // F25
    {{"Text33", "Text33", "Text25*"}, "KK-"},  // F26
    {{"Text4*", "Text4*", ""}, "FF-"},  // F27
    {{"Text25", "Text27", "Text26*"}, "QQQ"},  // F28
    {{"Text26", "Text26", "Text27*"}, "RRR"},  // F29
    {{"Text27", "Text25", "Text8"}, "SSS"},  // F30
};

// The explanation texts A to T.
const char* const kTexts[] = {
    /* A */ "数値の単位は時速(Km/hr)です。所謂定数です。時速55Kmから58Km辺りの数字を示します。",
    /* B */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、X軸は馬番です。新潟直線1000ｍについてはトラックコードの代わりに馬番を使用しています。",
    /* C */ "数値の単位は時速(Km/hr)です。",
    /* D */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、X軸はハンデキャップ(kg)です。",
    /* E */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。X軸は平均本賞金の対数(常用対数）です。なお、00は初出走から連続2回勝てなかった馬、03は3回、04は4回、05は5回連続で本賞金が無かった馬となります。",
    /* F */ "数値の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど、能力、技量が高いと考えて下さい。",
    /* G */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。全体としては前走のコーナー順位を表します。一桁目は3コーナー先行したか後方に控えたかを表し、2桁目は4コーナー（最終）を先行したか後方にいたかを表します。3桁目は入線順位が上位か中位か下位かを表します。",
    /* H */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、雨が重複していますが、右端の雨は小雨を意味します。また雪なども有りますが例数が少ないため省略しました。",
    /* I */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。X軸はレース経験数（累積レース数）です。",
    /* J */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、X軸は馬体重と負担重量の合計に対して負担重量の占める割合(%)です。",
    /* K */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。",
    /* L */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、単位は月齢です。27は満2歳3ヶ月を意味します。43以上は3ヶ月を単位としています。",
    /* M */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。上位2桁が実日数、下位二桁は季節です",
    /* N */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、連は連闘を意味します。02は中2週を、03は中3週を以下同様、27は中27週以上も含みます。スケールは天候馬場状態に合わせて有ります。また長期休養明けなども有りますが、例数が少ないため省略しました。",
    /* O */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、ポイントは前走からの経過日数（レース間隔）で馬体重増減（Kg)を除したもので１日辺り333ｇが相当します。",
    /* P */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、98はサンプルが一頭の為値の振れが大きくなっています。なお意味は９歳で第8子となります。",
    /* Q */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、X軸は出走頭数xブリンカーです。頭数が多くなれば全体としては速度が速くなりますが、ペース速度と上がり速度は逆になります。",
    /* R */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。X軸は前走1着馬とのタイム差ですが、-（マイナス）の場合は2着馬とのタイム差となります。",
    /* S */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。X軸は生まれた月です。",
    /* T */ "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、中山ダート1200ｍが非常に特異なコースである事が分かると思います。",
};

// Legend texts: columns 0 to 3, turf and dirt, then hurdle.
const char* const kLegendTexts[2][4] = {
    {"上がり(ゴール前3F）影響速度", "ペース(スタートから3F地点）影響速度", "走破(スタートからゴール）影響速度", "縦軸の単位はKm/hr(時速)"},
    {"走破（１F平均）影響速度", "走破（１F平均）影響速度", "走破（１F平均）影響速度", "単位はKm/hr(時速)、3つにしているのは計算精度チェックの為"},
};

// Row 0 of each item grid: one heading for each column that FillItemGrid writes, namely the code,
// the three speeds, the starter count and the category number.
const char* const kHeader[6] = {"コード番号", "上がり速度", "ペース速度", "走破速度", "延出走数", "参照番地"};
// Series names of the age charts, in the same agari, pace, soha order as kWeightColours and
// AgeChart::values.
const char* const kSeries[3] = {"上がり", "ペース", "走破"};

// The design of item k's grid on a surface: column count and fixed column.
GridModel ItemGridDesign(int k, Surface surface) {
  // Every item grid has six columns and one fixed column, with these exceptions. Item 6 has six
  // columns and none fixed on turf, seven and none fixed on dirt, and seven with one fixed on
  // hurdle. Item 20 has none fixed on hurdle. FillItemGrid writes only six columns, so item 6's
  // seventh column stays blank.
  int columns = 6;
  int fixedColumns = 1;
  if (k == 6) {
    if (surface != Surface::Turf) columns = 7;
    if (surface != Surface::Jumps) fixedColumns = 0;
  }
  if (k == 20 && surface == Surface::Jumps) fixedColumns = 0;
  // The grid has one row until FillItemGrid sets the row count.
  GridModel grid(1, columns);
  grid.SetFixed(1, fixedColumns);
  return grid;
}

// The legend's colour of each weight: agari, pace, soha. The age charts
// draw their lines in the same colours, so the legend is their key.
constexpr Rgb kWeightColours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// The hurdle legend has two rows, the first fixed, and its last column is the widest (6000). Turf
// and dirt have one row. Only row 0 gets text, and only its first three cells take a weight
// colour, so the fourth cell holds the plain unit note.
void FillLegend(GridModel& legend, Surface surface) {
  const bool hurdle = surface == Surface::Jumps;
  legend = hurdle ? GridModel(2, 4) : GridModel(1, 4);
  if (hurdle) legend.SetFixed(1, 1);
  const int widths[2][4] = {{2500, 3000, 3000, 2500}, {2000, 2000, 2000, 6000}};
  for (int c = 0; c < 4; ++c) legend.SetColumnWidth(c, widths[hurdle ? 1 : 0][c]);
  for (int c = 0; c < 3; ++c) {
    legend.SetBack(0, c, kWeightColours[c]);
    legend.SetText(0, c, kLegendTexts[hurdle ? 1 : 0][c]);
  }
  legend.SetText(0, 3, kLegendTexts[hurdle ? 1 : 0][3]);
}

// A category code as the grid shows it: its CP932 bytes decoded (codes of
// digits only, the most, pass as they are).
std::string CodeText(std::string_view code) {
  // A byte of 0x80 or above marks a multibyte CP932 code, so the whole code is decoded. Pure ASCII
  // codes such as "27" have the same bytes in CP932 and UTF-8 and are copied.
  for (char c : code)
    if (static_cast<unsigned char>(c) >= 0x80) return Cp932ToUtf8(code);
  return std::string(code);
}

// A single's general number text read back as the chart reads it: 0.7 as 0.7.
double ChartValue(float w) {
  // Going through the shortest single text gives the chart the decimal the grids show: 0.7f parses
  // as 0.7, not as its exact float value 0.699999988...
  const std::string text = SingleText(w);
  double v = 0.0;
  // If the text does not parse, v stays 0.0.
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

}  // namespace

std::string FactorViewerName(Surface surface) { return kLayouts[SurfaceIndex(surface)].name; }

std::string WeightText(float w) {
  // The product is formed in double, so floor cuts the float's own value. For example, 1.2345f
  // (1.23450005...) times 1000 is 1234.50005..., whose floor is 1234, giving 1.234.
  const double n = std::floor(static_cast<double>(w) * 1000.0);
  // n is already whole, so the int64 cast loses nothing. Dividing by 1000.0 and narrowing to float
  // picks the single nearest the cut value, which SingleText then writes in its shortest form.
  return SingleText(static_cast<float>(static_cast<int64_t>(n) / 1000.0));
}

void FillItemGrid(int k, GridModel& grid, const FactorWeightSet& set) {
  // Total(k) is item k's category count. Setting the rows first makes rows 1..total exist before
  // they are written; with a total of zero, only the header row remains.
  const int total = set.Total(k);
  grid.SetRows(total + 1);
  for (int c = 0; c < 6; ++c) grid.SetText(0, c, kHeader[c]);
  for (int j = 1; j <= total; ++j) {
    grid.SetText(j, 0, CodeText(set.Code(k, j)));
    grid.SetText(j, 1, WeightText(set.Agari(k, j)));
    grid.SetText(j, 2, WeightText(set.Pace(k, j)));
    grid.SetText(j, 3, WeightText(set.Soha(k, j)));
    grid.SetText(j, 4, WholeText(set.Count(k, j)));
    // The category number j: the position at which Code, Agari, Pace, Soha and Count were read.
    grid.SetText(j, 5, WholeText(j));
  }
}

void FillAgeChart(AgeChart& chart, int rows, int offset, int firstLabel, const FactorWeightSet& set) {
  // Values and labels are resized to rows and reset first, so an earlier fill of the same chart
  // leaves nothing behind.
  for (auto& v : chart.values) v.assign(static_cast<size_t>(rows), 0.0);
  chart.labels.assign(static_cast<size_t>(rows), std::string());
  for (int r = 1; r <= rows; ++r) {
    // Positions beyond item 12's categories read as 0.
    const int j = r + offset;
    // Point r - 1 of each series. For example, the female chart (offset 33) puts category 34 at
    // label 27 on turf. On hurdle its last point, r = 20, reads category 53 at label 59.
    chart.values[0][static_cast<size_t>(r - 1)] = ChartValue(set.Agari(12, j));
    chart.values[1][static_cast<size_t>(r - 1)] = ChartValue(set.Pace(12, j));
    chart.values[2][static_cast<size_t>(r - 1)] = ChartValue(set.Soha(12, j));
    chart.labels[static_cast<size_t>(r - 1)] = WholeText(firstLabel + r - 1);
  }
  // Series c pairs with values[c] and with the legend's column c: agari, pace, soha.
  for (int c = 0; c < 3; ++c) {
    chart.series[static_cast<size_t>(c)] = kSeries[c];
    chart.colours[static_cast<size_t>(c)] = kWeightColours[c];
  }
  chart.axisMaximum = 2.5;
  chart.axisMinimum = -2.5;
  chart.majorDivisions = 10;
}

std::optional<FactorViewerData> LoadFactorWeightViewer(Surface surface, const std::filesystem::path& folder,
                                                       std::vector<FactorWeightError>& errors) {
  const int s = SurfaceIndex(surface);
  const WindowLayout& layout = kLayouts[s];

  // The set is read before anything else, so a failure returns with only `errors` filled and no
  // half-built view.
  std::optional<FactorWeightSet> set = LoadFactorWeightSet(surface, folder, errors);
  if (!set) return std::nullopt;

  FactorViewerData view;
  view.surface = surface;
  view.name = layout.name;
  view.caption = layout.caption;
  view.clientWidth = layout.clientWidth;
  view.clientHeight = layout.clientHeight;
  view.tabPlace = layout.tab;
  view.legendName = layout.legendName;
  view.legendPlace = layout.legend;
  view.startPage = layout.startPage;
  view.startInnerPage = layout.startInnerPage;
  // Without the table the viewer shows codes without their names.
  (void)LoadCodeTable(ResolveInFolder(folder, "JRACODE/CodeTable.csv"), view.codeTable);

  // The F12 inner tab: two chart pages, male then female, and the page named by the layout's
  // gridPageCaption.
  AgeTab& age = view.ageTab;
  age.name = layout.ageTabName;
  age.place = layout.ageTab;
  age.captions = {"牡馬", "牝馬", layout.gridPageCaption};
  age.male.name = layout.maleChart;
  age.male.place = layout.malePlace;
  age.female.name = layout.femaleChart;
  age.female.place = layout.femalePlace;

  FillLegend(view.legend, surface);

  // pages[k - 1] holds item Fk, matching every item-indexed table above.
  view.pages.resize(kFactorViewerPages);
  for (int k = 1; k <= kFactorViewerPages; ++k) {
    ItemPage& page = view.pages[static_cast<size_t>(k - 1)];
    page.item = k;
    page.caption = kCaptions[k - 1][s];
    page.gridName = kGridNames[k - 1][s];
    page.grid = ItemGridDesign(k, surface);
    // Item 2's first column is widened to 1200; every other grid keeps the widths ItemGridDesign
    // gives.
    if (k == 2) page.grid.SetColumnWidth(0, 1200);
    const std::string box = kBoxes[k - 1].box[s];
    if (!box.empty()) {
      ExplanationBox b;
      // A trailing '*' sets singleLine and is cut from the name, so "Text11*" becomes box Text11
      // shown on one line.
      b.singleLine = box.back() == '*';
      b.name = b.singleLine ? box.substr(0, box.size() - 1) : box;
      page.box = b;
    }
    // Only hurdle's F12 box sits on the inner grid page; every other box stays on its item page.
    page.boxOnInnerPage = k == 12 && surface == Surface::Jumps;

    // The age charts live in the F12 inner tab, so they are filled once, on item 12. The female
    // chart reads the categories after the first 33 positions, which the male chart uses.
    if (k == 12) {
      FillAgeChart(age.male, layout.ageRows, 0, layout.firstAgeLabel, *set);
      FillAgeChart(age.female, layout.ageRows, 33, layout.firstAgeLabel, *set);
    }
    // The grid fill and the box text touch different members of the page, so both branches produce
    // the same page whatever their order.
    const char letter = kBoxes[k - 1].letters[s];
    if (k == 12) {
      // With no box, nothing is set. With a '-' letter, the box keeps empty text.
      if (page.box && letter != '-') page.box->text = kTexts[letter - 'A'];
      FillItemGrid(k, page.grid, *set);
    } else {
      FillItemGrid(k, page.grid, *set);
      if (page.box && letter != '-') page.box->text = kTexts[letter - 'A'];
    }
  }
  return view;
}

std::string FactorViewerErrorMessage(Surface surface, const std::vector<FactorWeightError>& errors) {
  // The window name leads, then each fault follows on its own line. With no faults, only the first
  // line remains.
  std::string text = FactorViewerName(surface) + ": 予想因子ウエイトを読めません。";
  for (const FactorWeightError& e : errors) text += "\n" + e.Text();
  return text;
}

std::optional<FactorViewerData> LoadFactorWeightViewer(Surface surface, Reporter& reporter) {
  std::vector<FactorWeightError> errors;
  // The folder comes from AppFolder::Get(). The faults are gathered here only to build the
  // message.
  std::optional<FactorViewerData> view = LoadFactorWeightViewer(surface, AppFolder::Get(), errors);
  // Only a failed load shows a message; a successful load returns silently.
  if (!view) reporter.Message(FactorViewerErrorMessage(surface, errors));
  return view;
}

}  // namespace konshu
