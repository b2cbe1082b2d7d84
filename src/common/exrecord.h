#pragma once
// The extended-structure record: one run of one horse with the fields of its
// runner record, race, horse master and jockey, and the calculation area
// (speed texts, factor codes F1-F30, category indices, factor weights and
// speed values). 2603 bytes, one file per horse:
// UMAGOTOEXTHISWEEKN\<PedigreeNo>EX.dat, record n built from record n of the
// horse's runner file UMAGOTOTHISWEEKN\<PedigreeNo>.dat.
//
// Field names are those of the layout table in exrecord.cpp: "RecordType",
// "CreatedDate.Year", "RaceId.VenueCode", "HorseName", "KishuCode",
// "KishuBirthDate.Year", "SohaTime", "CornerOrder[2]", "TrackCode",
// "RaceMainPrize[0]", "LapTime[24]", "CornerPassing[3].Order",
// "SpeedText[5]", "F1" .. "F30", "FC[0]" .. "FC[30]", "AgariFW[k]",
// "PaceFW[k]", "SohaFW[k]", "SpeedValue[s]", "Crlf", ...
//
// Blank (spaces) and not set (zero bytes) are two different things in this
// record: a freshly built record holds zero bytes in every position the build
// does not write (ancestor block A, Reserved825, Reserved852, DamSireName,
// AncestorBName, AncestorCName and the whole calculation area), and blanks in
// the fields listed by ExtendedStructureBlankFields().
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileresult.h"
#include "common/layout.h"

namespace konshu {

inline constexpr int kExtendedStructureLength = 2603;
inline constexpr int kFactorItemCount = 30;   // F1..F30, FC(1..30)
inline constexpr int kSpeedTextCount = 20;    // SpeedText(0..19)
inline constexpr int kSpeedValueCount = 20;   // SpeedValue(0..19)
inline constexpr int kCategoryIndexCount = 31;  // FC(0..30) and the weight arrays (0..30)

// The three weight arrays: AgariFW, PaceFW and SohaFW.
enum class WeightKind { Agari, Pace, Soha };

// The one layout table of the record (Check() is empty).
const Layout& ExtendedStructureLayout();

// The fields the calculation reads and writes, each found once by its name
// in the layout table, the first time they are asked for: a hot loop holds
// these and never looks a name up. A repeated field is given by its first element
// (Field::Element(i) is element i); factorCode[k] is F<k>, k = 1..30.
struct ExtendedStructureFields {
  Field dataKind, createdDate;
  Field raceDate;  // RaceId.Year and RaceId.MonthDay as one text (side by side)
  Field raceYear, raceMonthDay, venueCode, meetingNo, nichiji;
  Field frameNo, umaban, pedigreeNo, damFoalOrder;
  Field birthYear, birthMonth, birthDay;
  Field sireBreedingNo, damBreedingNo;
  Field umakigoCode, sexCode, trainerCode, futanjuryou, kishuCode, kishuBirthYear, apprenticeCode;
  Field bataijuu, abnormalityCode, arrivalOrder, sohaTime, marginCode, tanshoOdds, mainPrize, last3F, timeDiff;
  Field gradeCode, raceSymbolCode, distance, trackCode, courseKind, startTime, registeredCount;
  Field tenkoCode, turfBabaCode, dirtBabaCode;
  Field speedText, categoryIndex, agariWeight, paceWeight, sohaWeight, speedValue;
  Field factorCode[kFactorItemCount + 1];
  // The weight array of a kind (its first element).
  Field Weight(WeightKind kind) const;
};
// The fields found by their names in the layout; ExFields() finds them once.
ExtendedStructureFields MakeExFields();
// Inline, so that the many field reads of the calculation pay only the
// check that the fields were found.
inline const ExtendedStructureFields& ExFields() {
  static const ExtendedStructureFields fields = MakeExFields();
  return fields;
}

// The fields a freshly built record holds as blanks whatever its sources
// (reserved, sale-market and ancestor fields that carry no data).
const std::vector<std::string>& ExtendedStructureBlankFields();

// A new record as the build starts it: zero bytes everywhere, blanks in the
// fields of ExtendedStructureBlankFields().
Record NewExtendedStructureRecord();

// What every record of the file of the horse `pedigreeNo` carries: the kind
// of the runner record it was built from ("SE") and the horse's pedigree
// number. The marks view `pedigreeNo`, which must outlive them.
RecordMarks ExtendedStructureMarks(std::string_view pedigreeNo);

// "UMAGOTOEXTHISWEEKN\<pedigreeNo>EX.dat", relative to the application folder.
std::string ExtendedStructureFileName(std::string_view pedigreeNo);
// The same file's name inside its folder: "<pedigree no>EX.dat".
std::string ExtendedStructureLeafName(std::string_view pedigreeNo);

// Factor code fields F1..F30: name ("F7"), place and width (9, 11, 9, 4, ...).
std::string FactorCodeFieldName(int k);
Field FactorCodeField(int k);
int FactorCodeWidth(int k);
// The whole fixed-width field F(k), trailing blanks (or zero bytes) included.
std::string GetFactorCode(const Record& rec, int k);
// The same field without a copy.
std::string_view FactorCodeView(const Record& rec, int k);
// Stores a code left-aligned, blank-filled and cut at the field's width.
void SetFactorCode(Record& rec, int k, std::string_view code);

// Speed texts 0..19 (7 characters each).
std::string GetSpeedText(const Record& rec, int i);
void SetSpeedText(Record& rec, int i, std::string_view text);

// Category index FC(k), k = 0..30: decimal text, left-aligned in 4 positions.
std::string GetCategoryIndexText(const Record& rec, int k);
// The index as a number: the number its leading digits give (blanks, zero
// bytes or no digits read as 0).
int GetCategoryIndex(const Record& rec, int k);
// Writes the decimal text of `index` left-aligned ("0" for none).
void SetCategoryIndex(Record& rec, int k, int index);
// Writes any text (four blanks for a run left out of the calculation).
void SetCategoryIndexText(Record& rec, int k, std::string_view text);

// Single-precision values, stored as 4 little-endian IEEE bytes.
float ReadSingleLE(std::string_view fourBytes);
std::string SingleLEBytes(float v);
float GetSingle(const Record& rec, Field f);
inline void SetSingle(Record& rec, Field f, float v) {
  const uint32_t u = std::bit_cast<uint32_t>(v);
  const char bytes[4] = {static_cast<char>(u & 0xFFu), static_cast<char>((u >> 8) & 0xFFu),
                         static_cast<char>((u >> 16) & 0xFFu), static_cast<char>((u >> 24) & 0xFFu)};
  rec.Set(f, std::string_view(bytes, 4));
}

// SpeedValue(s), s = 0..19.
float GetSpeedValue(const Record& rec, int s);
void SetSpeedValue(Record& rec, int s, float v);

// The three weight arrays AgariFW, PaceFW and SohaFW, index k = 0..30
// (WeightKind above).
float GetWeight(const Record& rec, WeightKind kind, int k);
void SetWeight(Record& rec, WeightKind kind, int k, float v);

}  // namespace konshu
