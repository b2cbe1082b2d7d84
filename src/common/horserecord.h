#pragma once
// The horse race record: one horse of one race with 65 runs, newest first
// (run 0 is this week's entry, runs 1..64 its earlier runs), this week's
// facts about the horse, and three single-precision tables per run (agari
// and pace factor weights, speed values). 24022 bytes, record number = horse
// number, one file per race: RACE\<RaceKey>.dat.
//
// Field names are those of the layout table in horserecord.cpp: per-run
// fields "RunRaceId[k]" (with members Year, MonthDay, VenueCode, MeetingNo,
// Nichiji, RaceNo), "RunFrameNo[k]", "RunUmaban[k]", "RunPedigreeNo[k]",
// "RunKishuShortName[k]", "RunDistance[k]", "RunTrackCode[k]",
// "RunRegisteredCount[k]", "RunArrivalOrder[k]", "RunFinishOrder[k]",
// "RunSohaTime[k]", "RunTanshoNinki[k]", "RunTanshoOdds[k]", "RunLast3F[k]",
// "RunTrainerShortName[k]", "RunGoing[k]" (TenkoCode, TurfBabaCode,
// DirtBabaCode); this week's facts "HorseName", "SireName", "BreederName",
// "DamSireName", "Barei", "SexCode", "StartTime", "Futanjuryou", "Bataijuu",
// "WeightChangeSign", "WeightChange", "AbnormalityCode", "KishuSamples",
// "TrainerSamples", "SireSireSamples", "DamSireSamples", "BreederSamples";
// the tables "AgariFW[i]", "PaceFW[i]", "SpeedValue[i]"; "Correction", "Crlf".
//
// Zero bytes are data here: a field nobody wrote, and a record of a horse
// number without a runner, hold zero bytes (not blanks).
#include <string>
#include <string_view>

#include "common/layout.h"

namespace konshu {

inline constexpr int kHorseRaceRecordLength = 24022;
inline constexpr int kHorseRaceRuns = 65;         // runs 0..64
inline constexpr int kHorseRaceTableRuns = 70;    // the single tables have room for runs 0..69
inline constexpr int kHorseRaceWeightSlots = 24;  // AgariFW and PaceFW: factor items 0..23 per run
inline constexpr int kHorseRaceSpeedSlots = 20;   // SpeedValue: slots 0..19 per run

// The one layout table of the record (Check() is empty).
const Layout& HorseRaceRecordLayout();

// Element k (run k, from 0) of a per-run field, from the layout's first
// element: HorseRunField(HorseRaceRecordLayout().At("RunDistance", 0), 3).
inline Field HorseRunField(Field first, int k) { return Field{first.pos + k * first.width, first.width}; }

// The places of the three single tables: (run k, slot d).
Field HorseAgariWeightField(int k, int d);
Field HorsePaceWeightField(int k, int d);
Field HorseSpeedValueField(int k, int d);

// "RACE/<raceKey>.dat", relative to the application folder.
std::string RaceFileName(std::string_view raceKey);

}  // namespace konshu
