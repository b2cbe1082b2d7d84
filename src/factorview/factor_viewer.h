#pragma once
// The factor-weight viewers FactorTURFZP, FactorDIRTZP and FactorHURDZP as
// plain data: what one window shows once its load step has run. The load
// reads the surface's factor-weight set and the code table, then fills the
// legend, the 30 item grids with their explanation texts and item 12's two
// age charts. The window only renders the result.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/codetable.h"
#include "common/factorweights.h"
#include "common/gridmodel.h"
#include "common/reporter.h"

namespace konshu {

inline constexpr int kFactorViewerPages = 30;

// A place in twips: left and top edge within the containing window, tab
// control or page, and the size.
struct TwipRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// An explanation box below an item's grid.
struct ExplanationBox {
  std::string name;         // "Text11", ...
  bool singleLine = false;  // one line, no wrapping
  std::string text;         // empty when the item gives it no text
};

// One page Fk of the outer tab control.
struct ItemPage {
  int item = 0;              // k, 1..30
  std::string caption;       // "F1 開催年", ...
  std::string gridName;      // "YearTurfFG", ...
  GridModel grid;            // filled by FillItemGrid
  std::optional<ExplanationBox> box;  // none on the pages that hold no box
  bool boxOnInnerPage = false;        // item 12's box on the grid's inner page (hurdle)
};

// An age chart: a line chart of item 12's three weights over the age codes.
struct AgeChart {
  std::string name;                      // "MaleAgeChart", ...
  TwipRect place;                        // within the inner tab control
  std::array<std::string, 3> series;     // "上がり", "ペース", "走破"
  std::array<Rgb, 3> colours;            // of the lines: the legend's colours of the weights
  std::vector<std::string> labels;       // "27".."59" or "40".."59"
  std::array<std::vector<double>, 3> values;  // per series, one per label
  double axisMinimum = 0;
  double axisMaximum = 0;
  int majorDivisions = 0;
};

// The inner tab control of page F12.
struct AgeTab {
  std::string name;                      // "SSTab3" or "SSTab5"
  TwipRect place;                        // within page F12
  std::array<std::string, 3> captions;   // "牡馬", "牝馬", the grid page
  AgeChart male;
  AgeChart female;
};

struct FactorViewerData {
  Surface surface = Surface::Turf;
  std::string name;       // "FactorTURFZP", ...
  std::string caption;
  int clientWidth = 0;    // twips
  int clientHeight = 0;
  TwipRect tabPlace;      // SSTab1 within the window
  std::string legendName; // "TurfBonreiFG", ...
  TwipRect legendPlace;
  GridModel legend;
  std::vector<ItemPage> pages;  // F1..F30
  AgeTab ageTab;
  int startPage = 0;       // index of the page shown on opening (0 = F1)
  int startInnerPage = 0;  // index of the inner page shown on opening
  CodeTable codeTable;     // the window's own, read on every load
};

// The window's name for a surface.
std::string FactorViewerName(Surface surface);

// The text of a weight in the grids: the weight cut down to thousandths
// (floor of w x 1000 in double precision), then written as a single in its
// shortest form: 0.7 (held as 0.69999999) gives "0.699", -0.0625 "-0.063".
std::string WeightText(float w);

// Fills an item grid from the set: header row and one row per category with
// code (decoded from CP932), the three weights, the starter count and the
// category number. The
// grid's design (column count, fixed cells, widths) stays as it is.
void FillItemGrid(int k, GridModel& grid, const FactorWeightSet& set);

// Fills an age chart: `rows` points labelled firstLabel, firstLabel+1, ...;
// point r shows item 12's weights at category position r + offset; the value
// axis is fixed at -2.5 to 2.5 in 10 divisions; the lines take the colours
// the legend gives the weights.
void FillAgeChart(AgeChart& chart, int rows, int offset, int firstLabel, const FactorWeightSet& set);

// The load step on the application folder `folder`. Returns nullopt, with
// the faults in `errors`, when the surface's set cannot be read; a missing
// code table gives an empty table.
std::optional<FactorViewerData> LoadFactorWeightViewer(Surface surface, const std::filesystem::path& folder,
                                                       std::vector<FactorWeightError>& errors);

// The load step in the application folder (AppFolder). When the set cannot
// be read the reporter shows one message listing every fault, and nothing
// is returned.
std::optional<FactorViewerData> LoadFactorWeightViewer(Surface surface, Reporter& reporter);

// The message shown when a set cannot be read.
std::string FactorViewerErrorMessage(Surface surface, const std::vector<FactorWeightError>& errors);

}  // namespace konshu
