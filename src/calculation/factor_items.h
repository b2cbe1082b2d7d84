#pragma once
// The 30 factor items. Each categoriser turns one run of a horse (record n of
// its extended-structure file, records numbered from 1 in file order, the
// last being this week's entry) into the item's category code. Some items
// also read the horse's earlier runs, and items 7, 13, 16, 17, 19, 20, 23
// and 30 read a statistics record.
//
// The code is returned as it is built, without padding: the caller stores it
// in the record's field F<k>, left-aligned, blank-filled to the field's width
// and cut at it. Every code fits its field. An empty result means "no code":
// the run holds a field the item's rule must read as a whole number or a
// date but which holds none (a track code of blanks, an impossible race
// date, odds of hyphens ...). The caller stores blanks, which match no
// category, and goes on; nothing is reported for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculation/factor_helpers.h"
#include "common/exrecord.h"
#include "common/layout.h"
#include "common/stats.h"

namespace konshu {

// What the items read besides the horse's own records: the statistics
// files, each opened and indexed once per job. A null pointer reads as a
// file without records (every statistics item then gives its fallback code).
struct FactorItemContext {
  const StatsIndex* jockeys = nullptr;         // OPTION1N\KISHUSEISEI.dat, by jockey code
  const StatsIndex* trainers = nullptr;        // OPTION1N\CHOKYOSEISEI.dat, by trainer code
  const StatsIndex* stallions = nullptr;       // OPTION1N\STALLION.dat, by the sire's breeding number
  const StatsIndex* mares = nullptr;           // OPTION1N\MARE.dat, by the dam's breeding number
  const StatsIndex* horsesThisWeek = nullptr;  // OPTION1N\KYOSOBATHISWEEK.dat, by pedigree number
};

// The number of items (kFactorItemCount) and the width of the field F<k>
// (FactorCodeWidth) are those of common/exrecord.h.

// The code of item k (1 to 30) for record n (1 to runs.size()) of a horse
// whose extended-structure records are `runs`, in file order. Empty when the
// rule cannot read the run (see above), and when k or n is out of range.
std::string CategorizeItem(int k, const FactorItemContext& ctx, const std::vector<Record>& runs, int n);

// The categorisers one by one, under their own names; CategorizeItem calls
// them. They throw UnreadableField (factor_helpers.h) where CategorizeItem
// gives no code, and expect 1 <= n <= runs.size().
using ItemCategoriser = std::string (*)(const FactorItemContext& ctx, const std::vector<Record>& runs, int n);

std::string CategoriseYear(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseKijunSpeed(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseZensoKyori(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseFutanjuryou(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseRuikeiHonshokin(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseKyosokigo(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseKishuFukusho(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseKyosobaFukushoritu(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseRaceSuu(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseFutanJuuryoritu(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseBataijuu(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseBarei(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseFatherAmount(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseRaceKankaku(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseZenzenOzz(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseFatherBaba(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseMareBaba(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseKishuNenrei(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseTrainerFukusho(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseFatherArning(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseZensoAgari(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseKyori(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseFatherKyori(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseUmaban(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseUmakigoTuki(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseZensoTimediff(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseNichiji(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseShussoTosu(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseTenkoBabaStartTime(const FactorItemContext&, const std::vector<Record>&, int n);
std::string CategoriseKyosobaArning(const FactorItemContext&, const std::vector<Record>&, int n);

}  // namespace konshu
