/*
 * Builds the horse history grid from a horse's extended-structure file, with one column per record
 * (last record first) and one row per displayed value. FieldRows describes rows 1..161 as pieces,
 * and RowText joins those pieces into cell text. Rows 162..311 hold five blocks of 30 factor rows,
 * read straight from each record. WriteCaptions fills column 0, and LoadHorseHistory runs the
 * whole build from the clicked cell's text. HorseHistoryWindowState keeps the last built grid and
 * rebuilds it only on the first Open after a Close.
 */
#include "display/horse_history.h"

#include <cmath>

#include "common/codec.h"
#include "common/codetable.h"
#include "common/exrecord.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "display/race_display.h"

namespace konshu {

const char* const kHistoryCaption = "全過去走詳細  Ver.2024.6.29Z";
const char* const kHistoryCloseCaption =
    "別の競走馬の全過去走を表示させたい場合、一旦終了（ここをクリック）させて下さい。";

namespace {

// One part of a row's text. kText shows the named field's bytes converted for display, and kNumber
// formats the field as a single-precision value. kLookup replaces the field's code by its text
// from the code table, under the code kind held in extra. kLiteral appends extra as it stands and
// reads no field.
struct Piece {
  enum Kind { kText, kNumber, kLookup, kLiteral };
  Kind kind;
  const char* field;  // field name of the record
  const char* extra = "";  // code kind of a lookup, text of a literal
};

// A caption for column 0 plus the pieces that RowText joins, in order and with no separator of
// their own, into each run's cell.
struct HistoryRow {
  const char* caption;
  std::vector<Piece> pieces;
};

// Rows 1..161.
const std::vector<HistoryRow>& FieldRows() {
  // Entry i becomes grid row i + 1, so the 161 entries fill rows 1..161 and the factor blocks
  // start at row 162. Adding or removing an entry shifts every later row, and WriteCaptions and
  // LoadHorseHistory hard-code 161 as the boundary.
  static const std::vector<HistoryRow> rows = {
    {"レコードスペック", {{Piece::kText, "RecordType"}}},
    {"データ区分", {{Piece::kText, "DataKind"}}},
    {"作成年月日", {{Piece::kText, "CreatedDate.Year"}, {Piece::kText, "CreatedDate.Month"}, {Piece::kText, "CreatedDate.Day"}}},
    {"レース年月日", {{Piece::kText, "RaceId.Year"}, {Piece::kText, "RaceId.MonthDay"}}},
    {"レース開催場所回日R", {{Piece::kLookup, "RaceId.VenueCode", "2001"}, {Piece::kText, "RaceId.MeetingNo"}, {Piece::kText, "RaceId.Nichiji"}, {Piece::kText, "RaceId.RaceNo"}}},
    {"枠馬番血統番号", {{Piece::kText, "FrameNo"}, {Piece::kText, "Umaban"}, {Piece::kText, "PedigreeNo"}}},
    {"馬名", {{Piece::kText, "HorseName"}}},
    {"生年月日", {{Piece::kText, "BirthDate.Year"}, {Piece::kText, "BirthDate.Month"}, {Piece::kText, "BirthDate.Day"}}},
    {"馬招待地区", {{Piece::kText, "InvitedRegion"}}},
    {"生産者コード", {{Piece::kText, "BreederCode"}}},
    {"生産地", {{Piece::kText, "Birthplace"}}},
    {"父馬繁殖番号", {{Piece::kText, "SireBreedingNo"}}},
    {"父馬生年", {{Piece::kText, "SireBirthYear"}}},
    {"父馬生産地", {{Piece::kText, "SireBirthplace"}}},
    {"母馬繁殖番号", {{Piece::kText, "DamBreedingNo"}}},
    {"母馬生年", {{Piece::kText, "DamBirthYear"}}},
    {"母馬生産地", {{Piece::kText, "DamBirthplace"}}},
    {"母父馬繁殖番号", {{Piece::kText, "DamSireBreedingNo"}}},
    {"母父馬生年", {{Piece::kText, "DamSireBirthYear"}}},
    {"母父馬生産地", {{Piece::kText, "DamSireBirthplace"}}},
    {"馬記号", {{Piece::kText, "UmakigoCode"}}},
    {"馬性別", {{Piece::kText, "SexCode"}}},
    {"馬品種", {{Piece::kText, "BreedCode"}}},
    {"馬毛色", {{Piece::kText, "CoatCode"}}},
    {"東西所属", {{Piece::kText, "AffiliationCode"}}},
    {"調教師コード", {{Piece::kText, "TrainerCode"}}},
    {"馬主コード", {{Piece::kText, "BanusiCode"}}},
    {"服色表示", {{Piece::kText, "SilksText"}}},
    {"負担重量", {{Piece::kText, "Futanjuryou"}}},
    {"変更前負担重量", {{Piece::kText, "FutanjuryouBefore"}}},
    {"ブリンカー使用区分", {{Piece::kText, "BlinkerCode"}}},
    {"曜日", {{Piece::kLookup, "WeekdayCode", "2002"}}},
    {"騎手コード", {{Piece::kText, "KishuCode"}}},
    {"騎手略称", {{Piece::kText, "KishuShortName"}}},
    {"騎手生年月日", {{Piece::kText, "KishuBirthDate.Year"}, {Piece::kText, "KishuBirthDate.Month"}, {Piece::kText, "KishuBirthDate.Day"}}},
    {"騎手性別", {{Piece::kText, "KishuSexCode"}}},
    {"騎乗資格区分", {{Piece::kText, "KishuQualificationCode"}}},
    {"騎手招待地区", {{Piece::kText, "KishuInvitedRegion"}}},
    {"変更前騎手コード", {{Piece::kText, "KishuCodeBefore"}}},
    {"変更前騎手略称", {{Piece::kText, "KishuShortNameBefore"}}},
    {"見習い区分", {{Piece::kText, "ApprenticeCode"}}},
    {"変更前見習い区分", {{Piece::kText, "ApprenticeCodeBefore"}}},
    {"馬体重", {{Piece::kText, "Bataijuu"}}},
    {"前走増減符号", {{Piece::kText, "WeightChangeSign"}}},
    {"前走増減差", {{Piece::kText, "WeightChange"}}},
    {"異常区分", {{Piece::kText, "AbnormalityCode"}}},
    {"入線順位　1着との秒差", {{Piece::kText, "ArrivalOrder"}, {Piece::kLiteral, "", " "}, {Piece::kText, "TimeDiff"}}},
    {"確定順位", {{Piece::kText, "FinishOrder"}}},
    {"同着区分", {{Piece::kText, "DeadHeatKind"}}},
    {"同着頭数", {{Piece::kText, "DeadHeatCount"}}},
    {"走破タイム", {{Piece::kText, "SohaTime"}}},
    {"着差コード", {{Piece::kText, "MarginCode"}}},
    {"着差コード+", {{Piece::kText, "MarginCodePlus"}}},
    {"着差コード++", {{Piece::kText, "MarginCodePlusPlus"}}},
    {"第1コーナー順位", {{Piece::kText, "CornerOrder[0]"}}},
    {"第2コーナー順位", {{Piece::kText, "CornerOrder[1]"}}},
    {"第3コーナー順位", {{Piece::kText, "CornerOrder[2]"}}},
    {"第4コーナー順位", {{Piece::kText, "CornerOrder[3]"}}},
    {"単勝オッズ", {{Piece::kText, "TanshoOdds"}}},
    {"単勝人気", {{Piece::kText, "TanshoNinki"}}},
    {"本賞金", {{Piece::kText, "MainPrize"}}},
    {"付加賞金", {{Piece::kText, "AddedPrize"}}},
    {"予備", {{Piece::kText, "Reserved1099"}}},
    {"予備", {{Piece::kText, "Reserved1102"}}},
    {"後半4Fタイム", {{Piece::kText, "Last4F"}}},
    {"後半3Fタイム", {{Piece::kText, "Last3F"}}},
    {"レースグレイド", {{Piece::kText, "GradeCode"}}},
    {"変更前レースグレイド", {{Piece::kText, "GradeCodeBefore"}}},
    {"競走条件種別", {{Piece::kText, "RaceKindCode"}}},
    {"競走条件記号", {{Piece::kText, "RaceSymbolCode"}}},
    {"競走重量種別", {{Piece::kText, "WeightRuleCode"}}},
    {"競走2歳条件", {{Piece::kText, "ConditionCode[0]"}}},
    {"競走3歳条件", {{Piece::kText, "ConditionCode[1]"}}},
    {"競走4歳条件", {{Piece::kText, "ConditionCode[2]"}}},
    {"競走5歳以上条件", {{Piece::kText, "ConditionCode[3]"}}},
    {"競走最若年条件", {{Piece::kText, "ConditionCode[4]"}}},
    {"距離(m)", {{Piece::kText, "Distance"}}},
    {"変更前距離(m)", {{Piece::kText, "DistanceBefore"}}},
    {"トラックコード", {{Piece::kText, "TrackCode"}}},
    {"変更前トラックコード", {{Piece::kText, "TrackCodeBefore"}}},
    {"コース区分", {{Piece::kText, "CourseKind"}}},
    {"変更前コース区分", {{Piece::kText, "CourseKindBefore"}}},
    {"本賞金1着", {{Piece::kText, "RaceMainPrize[0]"}}},
    {"本賞金2着", {{Piece::kText, "RaceMainPrize[1]"}}},
    {"本賞金3着", {{Piece::kText, "RaceMainPrize[2]"}}},
    {"本賞金4着", {{Piece::kText, "RaceMainPrize[3]"}}},
    {"本賞金5着", {{Piece::kText, "RaceMainPrize[4]"}}},
    {"同着本賞金5着", {{Piece::kText, "RaceMainPrize[5]"}}},
    {"同着本賞金5着", {{Piece::kText, "RaceMainPrize[6]"}}},
    {"同着変更前1着本賞金", {{Piece::kText, "RaceMainPrizeBefore[0]"}}},
    {"同着変更前2着本賞金", {{Piece::kText, "RaceMainPrizeBefore[1]"}}},
    {"同着変更前3着本賞金", {{Piece::kText, "RaceMainPrizeBefore[2]"}}},
    {"同着変更前4着本賞金", {{Piece::kText, "RaceMainPrizeBefore[3]"}}},
    {"同着変更前5着本賞金", {{Piece::kText, "RaceMainPrizeBefore[4]"}}},
    {"付加賞金1着", {{Piece::kText, "RaceAddedPrize[0]"}}},
    {"付加賞金2着", {{Piece::kText, "RaceAddedPrize[1]"}}},
    {"付加賞金3着", {{Piece::kText, "RaceAddedPrize[2]"}}},
    {"同着付加賞金3着", {{Piece::kText, "RaceAddedPrize[3]"}}},
    {"同着付加賞金3着", {{Piece::kText, "RaceAddedPrize[4]"}}},
    {"同着変更前1着付加賞金", {{Piece::kText, "RaceAddedPrizeBefore[0]"}}},
    {"同着変更前2着付加賞金", {{Piece::kText, "RaceAddedPrizeBefore[1]"}}},
    {"同着変更前3着付加賞金", {{Piece::kText, "RaceAddedPrizeBefore[2]"}}},
    {"発走時刻", {{Piece::kText, "StartTime"}}},
    {"変更前発走時刻", {{Piece::kText, "StartTimeBefore"}}},
    {"登録頭数", {{Piece::kText, "RegisteredCount"}}},
    {"出走頭数", {{Piece::kText, "StarterCount"}}},
    {"入線頭数", {{Piece::kText, "FinisherCount"}}},
    {"天候コード", {{Piece::kText, "TenkoCode"}}},
    {"芝馬場状態", {{Piece::kText, "TurfBabaCode"}}},
    {"ダート馬場状態", {{Piece::kText, "DirtBabaCode"}}},
    {"ハロン毎先頭馬タイム", {{Piece::kText, "LapTime[0]"}, {Piece::kLiteral, "", "-"}, {Piece::kText, "LapTime[1]"}, {Piece::kLiteral, "", "-"}, {Piece::kText, "LapTime[2]"}, {Piece::kLiteral, "", "-"}, {Piece::kText, "LapTime[3]"}, {Piece::kLiteral, "", "-"}}},
    {"障害マイルタイム", {{Piece::kText, "HurdleMileTime"}}},
    {"前半4Fラップタイム計", {{Piece::kText, "First4F"}}},
    {"前半3Fラップタイム計", {{Piece::kText, "First3F"}}},
    {"後半4Fラップタイム計", {{Piece::kText, "RaceLast4F"}}},
    {"後半3Fラップタイム計", {{Piece::kText, "RaceLast3F"}}},
    {"コ周回各馬通過順位0", {{Piece::kText, "CornerPassing[0].Corner"}, {Piece::kText, "CornerPassing[0].Laps"}, {Piece::kText, "CornerPassing[0].Order"}}},
    {"コ周回各馬通過順位1", {{Piece::kText, "CornerPassing[1].Corner"}, {Piece::kText, "CornerPassing[1].Laps"}, {Piece::kText, "CornerPassing[1].Order"}}},
    {"コ周回各馬通過順位2", {{Piece::kText, "CornerPassing[2].Corner"}, {Piece::kText, "CornerPassing[2].Laps"}, {Piece::kText, "CornerPassing[2].Order"}}},
    {"コ周回各馬通過順位3", {{Piece::kText, "CornerPassing[3].Corner"}, {Piece::kText, "CornerPassing[3].Laps"}, {Piece::kText, "CornerPassing[3].Order"}}},
    {"累計本賞金対数", {{Piece::kText, "DamFoalOrder"}}},
    {"上がり時速", {{Piece::kText, "SpeedText[0]"}}},
    {"ペース時速", {{Piece::kText, "SpeedText[1]"}}},
    {"走破時速", {{Piece::kText, "SpeedText[2]"}}},
    {"予想上がり時速", {{Piece::kText, "SpeedText[3]"}}},
    {"予想ペース時速", {{Piece::kText, "SpeedText[4]"}}},
    {"予想走破時速", {{Piece::kText, "SpeedText[5]"}}},
    {"騎手サンプル数", {{Piece::kText, "SpeedText[6]"}}},
    {"生産者サンプル数", {{Piece::kText, "SpeedText[7]"}}},
    {"調教師サンプル数", {{Piece::kText, "SpeedText[8]"}}},
    {"父父馬サンプル数", {{Piece::kText, "SpeedText[9]"}}},
    {"母父馬サンプル数", {{Piece::kText, "SpeedText[10]"}}},
    {"生産者名", {{Piece::kText, "BreederName"}}},
    {"調教師名", {{Piece::kText, "TrainerShortName"}}},
    {"父馬名", {{Piece::kText, "SireName"}}},
    {"母父馬名", {{Piece::kText, "DamSireName"}}},
    {"市場コード", {{Piece::kText, "MarketCode"}}},
    {"市場主催者", {{Piece::kText, "MarketOrganizer"}}},
    {"市場名", {{Piece::kText, "MarketName"}}},
    {"取引馬齢開終", {{Piece::kText, "SaleAge"}, {Piece::kLiteral, "", " "}, {Piece::kText, "MarketStartDate"}, {Piece::kText, "MarketEndDate"}}},
    {"市場取引価格", {{Piece::kText, "SalePrice"}}},
    {"上がり時速（単）", {{Piece::kNumber, "SpeedValue[0]"}}},
    {"ペース時速（単）", {{Piece::kNumber, "SpeedValue[1]"}}},
    {"走破時速（単）", {{Piece::kNumber, "SpeedValue[2]"}}},
    {"予想上がり時速（単）", {{Piece::kNumber, "SpeedValue[3]"}}},
    {"予想ペース時速（単）", {{Piece::kNumber, "SpeedValue[4]"}}},
    {"予想走破時速（単）", {{Piece::kNumber, "SpeedValue[5]"}}},
    {"合成予想走破時速（単）", {{Piece::kNumber, "SpeedValue[6]"}}},
    {"実測走破時速-合成走破（単）", {{Piece::kNumber, "SpeedValue[7]"}}},
    {"予想走破時速-合成走破（単）", {{Piece::kNumber, "SpeedValue[8]"}}},
    {"実測上がり-予想上がり（単）", {{Piece::kNumber, "SpeedValue[9]"}}},
    {"実測ペース-予想ペース（単）", {{Piece::kNumber, "SpeedValue[10]"}}},
    {"実測走破-予想走破（単）", {{Piece::kNumber, "SpeedValue[11]"}}},
    {"100*(sps-spa)/(spp-spa)", {{Piece::kNumber, "SpeedValue[12]"}}},
    {"", {{Piece::kNumber, "SpeedValue[13]"}}},
    {"", {{Piece::kNumber, "SpeedValue[14]"}}},
    {"", {{Piece::kNumber, "SpeedValue[15]"}}},
    {"", {{Piece::kNumber, "SpeedValue[16]"}}},
    {"", {{Piece::kNumber, "SpeedValue[17]"}}},
    {"", {{Piece::kNumber, "SpeedValue[18]"}}},
    {"", {{Piece::kNumber, "SpeedValue[19]"}}},
  };
  return rows;
}

// The caption words of factor items 1..30.
const char* const kFactorNames[kFactorItemCount] = {
    " 年度",
    " 開催場所距離",
    " 前走走行情報",
    " 負担重量",
    " 本賞金",
    " 馬競走記号",
    " 騎手の複勝率",
    " 競走馬の複勝率",
    " 経験レース数",
    " 性別馬体重斤量％",
    " 馬体重",
    " 月齢",
    " 騎手アーニング",
    " 競走間隔",
    " 推定支持率（前前走）",
    " 天候馬場状態",
    " 調教師アーニング",
    " 騎手年齢見習い",
    " 調教師の複勝率",
    " 種牡馬アーニング",
    " 第何R",
    " タイム着差（前前走）",
    " 種牡馬距離複勝率",
    " 馬番",
    " 生れ月",
    " 前走タイム差",
    " 日次",
    " 登録数",
    " 前後ラップ比",
    " 馬主アーニング",
};

// Record bytes are CP932; ShownText drops NUL bytes and converts the rest to UTF-8 for the grid.
std::string Shown(std::string_view cp932) { return ShownText(cp932); }

// A row of free texts longer than a name (a name field holds 18
// double-byte characters in 36 bytes): the silks, the passing orders at a
// corner, the breeder, the sale. Such a row's texts are long only now and
// then; the window fits the run columns to the other rows.
bool LongTextRow(const HistoryRow& row) {
  // Only kText pieces count, with widths taken from the extended-structure layout, so a row made
  // only of lookups, numbers and literals is never long.
  constexpr int kNameBytes = 36;
  for (const Piece& p : row.pieces)
    if (p.kind == Piece::kText && ExtendedStructureLayout()[p.field].width > kNameBytes) return true;
  return false;
}

// For example, the race date row gives RaceId.Year followed directly by RaceId.MonthDay. The
// arrival row puts a single blank between ArrivalOrder and TimeDiff.
std::string RowText(const Record& rec, const HistoryRow& row, const CodeTable& codes) {
  std::string out;
  for (const Piece& p : row.pieces) {
    switch (p.kind) {
      case Piece::kLiteral: out += p.extra; break;
      case Piece::kText: out += Shown(rec.View(p.field)); break;
      case Piece::kNumber: out += HistoryNumberText(GetSingle(rec, rec.layout()[p.field])); break;
      // The raw code is looked up under the code kind held in extra, for example kind 2001 for the
      // venue code and 2002 for the weekday.
      case Piece::kLookup: out += Shown(LookupCodeText(codes, p.extra, rec.Get(p.field), 4)); break;
    }
  }
  return out;
}

// Writes column 0 only: first the field captions, then for each factor item k one caption in each
// of the five blocks, all sharing the same number and name.
void WriteCaptions(GridModel& grid) {
  const auto& rows = FieldRows();
  for (size_t r = 0; r < rows.size(); ++r) grid.SetText(static_cast<int>(r) + 1, 0, rows[r].caption);
  for (int k = 1; k <= kFactorItemCount; ++k) {
    const std::string n = WholeText(k) + kFactorNames[k - 1];
    // For k = 3 the suffix is WholeText(3) followed by " 前走走行情報", written after F in row 164, FC
    // in row 194, AgariFW in 224, PaceFW in 254 and SohaFW in 284. k = 30 reaches row 311, the
    // last of kHistoryRows.
    grid.SetText(161 + k, 0, "F" + n);
    grid.SetText(191 + k, 0, "FC" + n);
    grid.SetText(221 + k, 0, "AgariFW" + n);
    grid.SetText(251 + k, 0, "PaceFW" + n);
    grid.SetText(281 + k, 0, "SohaFW" + n);
  }
  // Rows 155..161, the SpeedValue[13] to SpeedValue[19] rows, are left without a caption.
  for (int r = 155; r <= 161; ++r) grid.SetText(r, 0, "");
}

}  // namespace

std::string HistoryNumberText(float v) {
  // Infinities and NaN give an empty cell rather than a number.
  if (!std::isfinite(v)) return "";
  // Truncates toward minus infinity at four decimals: 1.23456 becomes 12345.6, floored to 12345,
  // shown as 1.2345, while -1.23456 floors to -12346 and shows as -1.2346. The product is taken in
  // double so a large float cannot overflow before the floor.
  const double scaled = std::floor(static_cast<double>(v) * 10000.0) / 10000.0;
  return SingleText(static_cast<float>(scaled));
}

GridModel DesignedHistoryGrid() {
  GridModel g(kHistoryRows, 2);
  g.SetFixed(1, 1);
  return g;
}

GridModel LoadHorseHistory(std::string_view selectedHorseCell) {
  GridModel grid = DesignedHistoryGrid();
  // Only the last 16 characters matter: a 10-character pedigree number followed by "EX.dat".
  const std::string name = RightChars(selectedHorseCell, 16);
  // An empty selection returns the designed grid untouched, with 2 columns and no captions,
  // because WriteCaptions is never reached.
  if (name.empty()) return grid;
  CodeTable codes;
  (void)LoadCodeTable(codes);  // without the table the history shows codes without their names
  // count stays 0 unless the name is a pedigree file name, so the read loop never runs and file is
  // never dereferenced.
  int64_t count = 0;
  std::optional<RecordFile> file;
  // Only a pedigree number followed by "EX.dat" names a horse's file.
  if (IsPedigreeNo(name.substr(0, 10)) && name.size() == 16 &&
      name.substr(10) == "EX.dat") {
    file.emplace(AppFile(ExtendedStructureFileName(name.substr(0, 10))), kExtendedStructureLength,
                 RecordFile::Mode::ReadOnly);
    // The file size is rounded to the nearest whole number of records, with an exact half rounding
    // to an even count. For example, bytes worth 2.6 records give 3, so a partial last record is
    // still shown.
    count = NearestRecordCount(file->SizeBytes(), kExtendedStructureLength);
  }
  // One column per record plus the caption column; with no file the grid keeps the caption column
  // alone.
  grid.Resize(kHistoryRows, static_cast<int>(count) + 1);
  int column = 0;
  // Records are read from last to first, so column 1 shows the file's last record headed 前 0走,
  // column 2 the one before it headed 前 1走, and so on.
  for (int64_t r = count; r >= 1; --r) {
    // A record that cannot be read is built from an empty string.
    const Record rec(ExtendedStructureLayout(), file->Read(r).value_or(""));
    ++column;
    grid.SetText(0, column, "前 " + WholeText(column - 1) + "走");
    const auto& rows = FieldRows();
    for (size_t i = 0; i < rows.size(); ++i) grid.SetText(static_cast<int>(i) + 1, column, RowText(rec, rows[i], codes));
    // Factor item k fills row 161 + k with its factor code and 191 + k with its category index
    // text. It then fills rows 221 + k, 251 + k and 281 + k with item k's AgariFW, PaceFW and
    // SohaFW values, formatted like the kNumber pieces.
    for (int k = 1; k <= kFactorItemCount; ++k) {
      grid.SetText(161 + k, column, Shown(GetFactorCode(rec, k)));
      grid.SetText(191 + k, column, Shown(GetCategoryIndexText(rec, k)));
      grid.SetText(221 + k, column, HistoryNumberText(GetSingle(rec, ExtendedStructureLayout().At("AgariFW", k))));
      grid.SetText(251 + k, column, HistoryNumberText(GetSingle(rec, ExtendedStructureLayout().At("PaceFW", k))));
      grid.SetText(281 + k, column, HistoryNumberText(GetSingle(rec, ExtendedStructureLayout().At("SohaFW", k))));
    }
  }
  // The long rows depend only on FieldRows and the layout, so they are found once and reused by
  // every later load.
  static const std::vector<int> longRows = [] {
    std::vector<int> out;
    const auto& rows = FieldRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (LongTextRow(rows[i])) out.push_back(static_cast<int>(i) + 1);
    return out;
  }();
  for (int r : longRows) grid.SetLongTextRow(r);
  // The caption column is 2000 wide; each run column is 1500 wide and aligned left and top. column
  // ends equal to count, so only filled run columns are styled.
  grid.SetColumnWidth(0, 2000);
  for (int c = 1; c <= column; ++c) {
    grid.SetColumnWidth(c, 1500);
    grid.SetColumnAlign(c, GridModel::Align::LeftTop);
  }
  // Captions go in last, over the resized grid, and are written even when the file held no
  // records.
  WriteCaptions(grid);
  return grid;
}

// Every requested cell is remembered, but the grid is built only when the window is not loaded. A
// second horse clicked while the window is open changes selectedHorseCell yet keeps the earlier
// horse's grid; the close caption asks the user to close the window first.
bool HorseHistoryWindowState::Open(std::string_view cellText) {
  selected_ = std::string(cellText);
  // false tells the caller to raise the open window as it is.
  if (loaded_) return false;
  grid_ = LoadHorseHistory(selected_);
  loaded_ = true;
  return true;
}

}  // namespace konshu
