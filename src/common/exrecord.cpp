/*
 * Describes the 2603-byte extended-structure record as one layout table and gives typed access to
 * its calculation area. Rows() lists every field by name, position, width, repeat count and
 * sub-fields. ExtendedStructureLayout() builds the Layout from that table once, and MakeExFields()
 * looks the calculation's fields up by name in it once, so callers reach them through ExFields()
 * and never by name. The accessors first check the index range with CheckItem, which throws
 * std::out_of_range, and then pick one element of a repeated field and read or write it through
 * Record. Single-precision values are stored as four little-endian bytes, assembled by shifts so
 * the host's byte order does not matter.
 */
#include "common/exrecord.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "common/numtext.h"

namespace konshu {
namespace {

// Widths of F1..F30 in order. They sum to 176, so factor codes laid out from position 1850 end at
// 2026, exactly where FC starts. A changed width shifts every later F field but not FC, so the
// total must stay 176.
constexpr std::array<int, kFactorItemCount> kFactorCodeWidths = {9, 11, 9, 4, 5, 6, 5, 4, 3, 3, 4, 3, 6, 6, 6,
                                                                 4, 4, 6, 5, 10, 10, 5, 10, 6, 4, 4, 8, 6, 6, 4};

// The table counts positions from 1: RecordType takes 1-2, DataKind takes 3, and Crlf at 2602 with
// width 2 ends at 2603, the record length. A fourth value repeats the field back to back and
// sub-fields are offsets inside each occurrence; e.g. LapTime 1331 + 3*25 = 1406, which is where
// HurdleMileTime starts.
std::vector<LayoutRow> Rows() {
  std::vector<LayoutRow> r = {
      // Identity and runner part.
      {"RecordType", 1, 2},
      {"DataKind", 3, 1},
      {"CreatedDate", 4, 8, 1, {{"Year", 0, 4}, {"Month", 4, 2}, {"Day", 6, 2}}},
      {"RaceId", 12, 16, 1,
       {{"Year", 0, 4}, {"MonthDay", 4, 4}, {"VenueCode", 8, 2}, {"MeetingNo", 10, 2}, {"Nichiji", 12, 2}, {"RaceNo", 14, 2}}},
      {"FrameNo", 28, 1},
      {"Umaban", 29, 2},
      {"PedigreeNo", 31, 10},
      {"DamFoalOrder", 41, 2},
      {"WeekdayCode", 43, 1},
      {"Reserved44", 44, 10},
      {"MarketCode", 54, 6},
      {"MarketOrganizer", 60, 40},
      {"MarketName", 100, 80},
      {"MarketStartDate", 180, 8},
      {"MarketEndDate", 188, 8},
      {"SaleAge", 196, 1},
      {"SalePrice", 197, 10},
      // Horse-master part.
      {"BirthDate", 207, 8, 1, {{"Year", 0, 4}, {"Month", 4, 2}, {"Day", 6, 2}}},
      {"InvitedRegion", 215, 20},
      {"BreederCode", 235, 8},
      {"BreederName", 243, 72},
      {"Birthplace", 315, 20},
      {"SireBreedingNo", 335, 10},
      {"SireName", 345, 36},
      {"SireBirthYear", 381, 4},
      {"SireBirthplace", 385, 20},
      {"DamBreedingNo", 405, 10},
      {"DamBirthYear", 415, 4},
      {"DamBirthplace", 419, 20},
      {"AncestorABreedingNo", 439, 10},
      {"AncestorAName", 449, 36},
      {"AncestorABirthYear", 485, 4},
      {"AncestorABirthplace", 489, 20},
      {"DamSireBreedingNo", 509, 10},
      {"DamSireName", 519, 36},
      {"DamSireBirthYear", 555, 4},
      {"DamSireBirthplace", 559, 20},
      {"AncestorBBreedingNo", 579, 10},
      {"AncestorBName", 589, 36},
      {"AncestorBBirthYear", 625, 4},
      {"AncestorBBirthplace", 629, 20},
      {"AncestorCBreedingNo", 649, 10},
      {"AncestorCName", 659, 36},
      {"AncestorCBirthYear", 695, 4},
      {"AncestorCBirthplace", 699, 20},
      {"AncestorDBreedingNo", 719, 10},
      {"AncestorDName", 729, 36},
      {"AncestorDBirthYear", 765, 4},
      {"AncestorDBirthplace", 769, 20},
      // Runner part.
      {"HorseName", 789, 36},
      {"Reserved825", 825, 1},
      {"UmakigoCode", 826, 2},
      {"SexCode", 828, 1},
      {"BreedCode", 829, 1},
      {"CoatCode", 830, 2},
      {"AffiliationCode", 832, 1},
      {"TrainerCode", 833, 5},
      {"TrainerShortName", 838, 8},
      {"BanusiCode", 846, 6},
      {"Reserved852", 852, 64},
      {"SilksText", 916, 60},
      {"Futanjuryou", 976, 3},
      {"FutanjuryouBefore", 979, 3},
      {"BlinkerCode", 982, 1},
      {"Reserved983", 983, 1},
      {"KishuCode", 984, 5},
      // Jockey-master part.
      {"KishuBirthDate", 989, 8, 1, {{"Year", 0, 4}, {"Month", 4, 2}, {"Day", 6, 2}}},
      {"KishuSexCode", 997, 1},
      {"KishuInvitedRegion", 998, 20},
      {"KishuQualificationCode", 1018, 1},
      // Runner part continued.
      {"KishuCodeBefore", 1019, 5},
      {"KishuShortName", 1024, 8},
      {"KishuShortNameBefore", 1032, 8},
      {"ApprenticeCode", 1040, 1},
      {"ApprenticeCodeBefore", 1041, 1},
      {"Bataijuu", 1042, 3},
      {"WeightChangeSign", 1045, 1},
      {"WeightChange", 1046, 3},
      {"AbnormalityCode", 1049, 1},
      {"ArrivalOrder", 1050, 2},
      {"FinishOrder", 1052, 2},
      {"DeadHeatKind", 1054, 1},
      {"DeadHeatCount", 1055, 1},
      {"SohaTime", 1056, 4},
      {"MarginCode", 1060, 3},
      {"MarginCodePlus", 1063, 3},
      {"MarginCodePlusPlus", 1066, 3},
      {"CornerOrder", 1069, 2, 4},
      {"TanshoOdds", 1077, 4},
      {"TanshoNinki", 1081, 2},
      {"MainPrize", 1083, 8},
      {"AddedPrize", 1091, 8},
      {"Reserved1099", 1099, 3},
      {"Reserved1102", 1102, 3},
      {"Last4F", 1105, 3},
      {"Last3F", 1108, 3},
      {"TimeDiff", 1111, 4},
      // Race part.
      {"GradeCode", 1115, 1},
      {"GradeCodeBefore", 1116, 1},
      {"RaceKindCode", 1117, 2},
      {"RaceSymbolCode", 1119, 3},
      {"WeightRuleCode", 1122, 1},
      {"ConditionCode", 1123, 3, 5},
      {"Distance", 1138, 4},
      {"DistanceBefore", 1142, 4},
      {"TrackCode", 1146, 2},
      {"TrackCodeBefore", 1148, 2},
      {"CourseKind", 1150, 2},
      {"CourseKindBefore", 1152, 2},
      {"RaceMainPrize", 1154, 8, 7},
      {"RaceMainPrizeBefore", 1210, 8, 5},
      {"RaceAddedPrize", 1250, 8, 5},
      {"RaceAddedPrizeBefore", 1290, 8, 3},
      {"StartTime", 1314, 4},
      {"StartTimeBefore", 1318, 4},
      {"RegisteredCount", 1322, 2},
      {"StarterCount", 1324, 2},
      {"FinisherCount", 1326, 2},
      {"TenkoCode", 1328, 1},
      {"TurfBabaCode", 1329, 1},
      {"DirtBabaCode", 1330, 1},
      {"LapTime", 1331, 3, 25},
      {"HurdleMileTime", 1406, 4},
      {"First3F", 1410, 3},
      {"First4F", 1413, 3},
      {"RaceLast3F", 1416, 3},
      {"RaceLast4F", 1419, 3},
      {"CornerPassing", 1422, 72, 4, {{"Corner", 0, 1}, {"Laps", 1, 1}, {"Order", 2, 70}}},
      // Calculation area.
      {"SpeedText", 1710, 7, kSpeedTextCount},
  };
  // SpeedText ends at 1710 + 7*20 = 1850, so the factor codes follow it directly.
  int pos = 1850;
  // Positions accumulate: F1 sits at 1850 (width 9), F2 at 1859 (width 11), F3 at 1870, and so on.
  for (int k = 1; k <= kFactorItemCount; ++k) {
    int w = kFactorCodeWidths[static_cast<size_t>(k - 1)];
    r.push_back({"F" + std::to_string(k), pos, w});
    pos += w;
  }
  // Positions are fixed from here. FC has 31 elements of 4 and takes 2026..2149, each weight array
  // likewise takes 124 positions, and SpeedValue's 20 four-byte values end at 2601, just before
  // Crlf.
  r.push_back({"FC", 2026, 4, kCategoryIndexCount});
  r.push_back({"AgariFW", 2150, 4, kCategoryIndexCount});
  r.push_back({"PaceFW", 2274, 4, kCategoryIndexCount});
  r.push_back({"SohaFW", 2398, 4, kCategoryIndexCount});
  r.push_back({"SpeedValue", 2522, 4, kSpeedValueCount});
  r.push_back({"Crlf", 2602, 2});
  return r;
}

// Bounds are inclusive. The message names the kind of index and the bad value, e.g. "factor item
// index 31 out of range".
void CheckItem(int k, int lo, int hi, const char* what) {
  if (k < lo || k > hi) throw std::out_of_range(std::string(what) + " index " + std::to_string(k) + " out of range");
}

}  // namespace

// Built from Rows() on the first call; the language makes the static initialisation thread-safe,
// and every later call shares the same layout.
const Layout& ExtendedStructureLayout() {
  static const Layout layout("ExtendedStructureRecord", kExtendedStructureLength, Rows());
  return layout;
}

// Repeated fields (SpeedText, FC, the three weight arrays, SpeedValue) are taken as element 0 with
// At(); their other elements are reached later through Field::Element.
ExtendedStructureFields MakeExFields() {
  const Layout& l = ExtendedStructureLayout();
  ExtendedStructureFields f;
  f.dataKind = l["DataKind"];
  f.createdDate = l["CreatedDate"];
  f.raceYear = l["RaceId.Year"];
  f.raceMonthDay = l["RaceId.MonthDay"];
  // raceDate joins two sub-fields into one 8-position text. In the table above, Year sits at 12
  // with width 4 and ends at 16, where MonthDay starts. A layout change that separates them throws
  // here, on the first ExFields() call.
  if (f.raceYear.end() != f.raceMonthDay.pos) throw std::logic_error("RaceId.Year and RaceId.MonthDay are not side by side");
  f.raceDate = Field{f.raceYear.pos, f.raceYear.width + f.raceMonthDay.width};
  f.venueCode = l["RaceId.VenueCode"];
  f.meetingNo = l["RaceId.MeetingNo"];
  f.nichiji = l["RaceId.Nichiji"];
  f.frameNo = l["FrameNo"];
  f.umaban = l["Umaban"];
  f.pedigreeNo = l["PedigreeNo"];
  f.damFoalOrder = l["DamFoalOrder"];
  f.birthYear = l["BirthDate.Year"];
  f.birthMonth = l["BirthDate.Month"];
  f.birthDay = l["BirthDate.Day"];
  f.sireBreedingNo = l["SireBreedingNo"];
  f.damBreedingNo = l["DamBreedingNo"];
  f.umakigoCode = l["UmakigoCode"];
  f.sexCode = l["SexCode"];
  f.trainerCode = l["TrainerCode"];
  f.futanjuryou = l["Futanjuryou"];
  f.kishuCode = l["KishuCode"];
  f.kishuBirthYear = l["KishuBirthDate.Year"];
  f.apprenticeCode = l["ApprenticeCode"];
  f.bataijuu = l["Bataijuu"];
  f.abnormalityCode = l["AbnormalityCode"];
  f.arrivalOrder = l["ArrivalOrder"];
  f.sohaTime = l["SohaTime"];
  f.marginCode = l["MarginCode"];
  f.tanshoOdds = l["TanshoOdds"];
  f.mainPrize = l["MainPrize"];
  f.last3F = l["Last3F"];
  f.timeDiff = l["TimeDiff"];
  f.gradeCode = l["GradeCode"];
  f.raceSymbolCode = l["RaceSymbolCode"];
  f.distance = l["Distance"];
  f.trackCode = l["TrackCode"];
  f.courseKind = l["CourseKind"];
  f.startTime = l["StartTime"];
  f.registeredCount = l["RegisteredCount"];
  f.tenkoCode = l["TenkoCode"];
  f.turfBabaCode = l["TurfBabaCode"];
  f.dirtBabaCode = l["DirtBabaCode"];
  f.speedText = l.At("SpeedText", 0);
  f.categoryIndex = l.At("FC", 0);
  f.agariWeight = l.At("AgariFW", 0);
  f.paceWeight = l.At("PaceFW", 0);
  f.sohaWeight = l.At("SohaFW", 0);
  f.speedValue = l.At("SpeedValue", 0);
  // Slot 0 of factorCode is left default, so that factorCode[k] matches F<k>.
  for (int k = 1; k <= kFactorItemCount; ++k) f.factorCode[k] = l["F" + std::to_string(k)];
  return f;
}

// Returns one of the three cached first elements; GetWeight and SetWeight then step to element k
// from it.
Field ExtendedStructureFields::Weight(WeightKind kind) const {
  switch (kind) {
    case WeightKind::Agari:
      return agariWeight;
    case WeightKind::Pace:
      return paceWeight;
    case WeightKind::Soha:
      return sohaWeight;
  }
  // Reached only for a value outside the three enumerators; such a value gets the Soha array.
  return sohaWeight;
}

// Each name must match a row of Rows(); NewExtendedStructureRecord writes empty text into every
// field listed here.
const std::vector<std::string>& ExtendedStructureBlankFields() {
  static const std::vector<std::string> fields = {
      "Reserved44",          "MarketCode",          "MarketOrganizer",     "MarketName",        "MarketStartDate",
      "MarketEndDate",       "SaleAge",             "SalePrice",           "SireBirthYear",     "SireBirthplace",
      "DamBirthYear",        "DamBirthplace",       "DamSireBreedingNo",   "DamSireBirthYear",  "DamSireBirthplace",
      "AncestorBBreedingNo", "AncestorBBirthYear",  "AncestorBBirthplace", "AncestorCBreedingNo", "AncestorCBirthYear",
      "AncestorCBirthplace", "AncestorDBreedingNo", "AncestorDBirthYear",  "AncestorDBirthplace",
  };
  return fields;
}

Record NewExtendedStructureRecord() {
  // Made once; every new record is a copy of it.
  static const Record blank = [] {
    Record rec(ExtendedStructureLayout());
    for (const std::string& name : ExtendedStructureBlankFields()) rec.Set(name, "");
    return rec;
  }();
  // Returned by value, so each caller gets its own copy and no change reaches the shared blank.
  return blank;
}

RecordMarks ExtendedStructureMarks(std::string_view pedigreeNo) {
  // Both fields are looked up once and kept. Between calls only pedigreeNo differs; the kind mark
  // is always "SE".
  static const Field kind = ExtendedStructureLayout()["RecordType"], owner = ExtendedStructureLayout()["PedigreeNo"];
  return RecordMarks{kind.pos, "SE", owner.pos, pedigreeNo};
}

// Built from the leaf name, so the two functions always agree on "<pedigreeNo>EX.dat".
std::string ExtendedStructureFileName(std::string_view pedigreeNo) {
  return "UMAGOTOEXTHISWEEKN/" + ExtendedStructureLeafName(pedigreeNo);
}

std::string ExtendedStructureLeafName(std::string_view pedigreeNo) { return std::string(pedigreeNo) + "EX.dat"; }

std::string FactorCodeFieldName(int k) {
  CheckItem(k, 1, kFactorItemCount, "factor item");
  return "F" + std::to_string(k);
}

// Its own range check also guards GetFactorCode, FactorCodeView and SetFactorCode, which index
// through it.
Field FactorCodeField(int k) {
  CheckItem(k, 1, kFactorItemCount, "factor item");
  return ExFields().factorCode[k];
}

// Reads the width table directly, without the layout: FactorCodeWidth(2) is 11.
int FactorCodeWidth(int k) {
  CheckItem(k, 1, kFactorItemCount, "factor item");
  return kFactorCodeWidths[static_cast<size_t>(k - 1)];
}

std::string GetFactorCode(const Record& rec, int k) { return std::string(FactorCodeView(rec, k)); }

std::string_view FactorCodeView(const Record& rec, int k) { return rec.View(FactorCodeField(k)); }

void SetFactorCode(Record& rec, int k, std::string_view code) { rec.Set(FactorCodeField(k), code); }

// Speed texts are indexed from 0 to 19, unlike factor items, which start at 1.
std::string GetSpeedText(const Record& rec, int i) {
  CheckItem(i, 0, kSpeedTextCount - 1, "speed text");
  return std::string(rec.View(ExFields().speedText.Element(i)));
}

void SetSpeedText(Record& rec, int i, std::string_view text) {
  CheckItem(i, 0, kSpeedTextCount - 1, "speed text");
  rec.Set(ExFields().speedText.Element(i), text);
}

std::string GetCategoryIndexText(const Record& rec, int k) {
  CheckItem(k, 0, kCategoryIndexCount - 1, "category");
  return std::string(rec.View(ExFields().categoryIndex.Element(k)));
}

// Fast path: "37  " has 2 digits and blanks up to the end, so it returns 37. The field is 4 wide,
// so whole never exceeds 9999. "37x " stops at 'x' and four blanks have no digits, so both go to
// LeadingNumber. A fraction is cut toward zero by the cast.
int GetCategoryIndex(const Record& rec, int k) {
  CheckItem(k, 0, kCategoryIndexCount - 1, "category");
  const std::string_view text = rec.View(ExFields().categoryIndex.Element(k));
  // As the index is written: digits from the start, then blanks or zero
  // bytes. Anything else is read as any number text is.
  size_t digits = 0;
  int whole = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') whole = whole * 10 + (text[digits++] - '0');
  size_t rest = digits;
  while (rest < text.size() && (text[rest] == ' ' || text[rest] == '\0')) ++rest;
  if (digits > 0 && rest == text.size()) return whole;
  double v = LeadingNumber(text);
  // !(v >= 0.0) is also true for NaN, so NaN returns 0 along with negatives and values above 1e9.
  if (!(v >= 0.0) || v > 1e9) return 0;
  return static_cast<int>(v);
}

void SetCategoryIndex(Record& rec, int k, int index) {
  // Sixteen characters hold any int (at most 11 with the sign), so to_chars cannot fail. For
  // example, 37 passes the two characters "37" on.
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, index).ptr;
  SetCategoryIndexText(rec, k, std::string_view(text, static_cast<size_t>(end - text)));
}

void SetCategoryIndexText(Record& rec, int k, std::string_view text) {
  CheckItem(k, 0, kCategoryIndexCount - 1, "category");
  rec.Set(ExFields().categoryIndex.Element(k), text);
}

float ReadSingleLE(std::string_view b) {
  // Input shorter than four bytes reads as 0 rather than throwing; bytes after the fourth are
  // ignored.
  if (b.size() < 4) return 0.0f;
  // Byte 0 is the least significant: the bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
  uint32_t u = static_cast<uint32_t>(static_cast<unsigned char>(b[0])) |
               static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(b[3])) << 24;
  return std::bit_cast<float>(u);
}

// This is the inverse of ReadSingleLE: ReadSingleLE(SingleLEBytes(v)) returns v bit for bit, NaN
// payloads included.
std::string SingleLEBytes(float v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFFu);
  return out;
}

// The field is expected to be 4 wide; anything narrower reads as 0 through ReadSingleLE.
float GetSingle(const Record& rec, Field f) { return ReadSingleLE(rec.View(f)); }


float GetSpeedValue(const Record& rec, int s) {
  CheckItem(s, 0, kSpeedValueCount - 1, "speed value");
  return GetSingle(rec, ExFields().speedValue.Element(s));
}

void SetSpeedValue(Record& rec, int s, float v) {
  CheckItem(s, 0, kSpeedValueCount - 1, "speed value");
  SetSingle(rec, ExFields().speedValue.Element(s), v);
}

// k uses the category range 0..30 because each weight array has kCategoryIndexCount elements, the
// same as FC.
float GetWeight(const Record& rec, WeightKind kind, int k) {
  CheckItem(k, 0, kCategoryIndexCount - 1, "weight");
  return GetSingle(rec, ExFields().Weight(kind).Element(k));
}

void SetWeight(Record& rec, WeightKind kind, int k, float v) {
  CheckItem(k, 0, kCategoryIndexCount - 1, "weight");
  SetSingle(rec, ExFields().Weight(kind).Element(k), v);
}

}  // namespace konshu
