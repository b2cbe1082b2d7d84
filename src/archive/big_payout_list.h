#pragma once
// The big-payout hit list: every hit of the archived results hit records
// (TEKICHU/<key>lupRCM.txt) written to TEKICHU/ATARILIST.txt, and the hits
// paying more than 10000 yen listed in the window's grid.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/gridmodel.h"
#include "common/reporter.h"
#include "common/step_inputs.h"

namespace konshu {

inline constexpr const char* kBigPayoutCaption = "万馬券的中リスト　Ver.2024.8.12A";
inline constexpr const char* kBigPayoutNote =
    "的中目はタイム合計法（指数和）で求めています。馬連・馬単は6点区切り、3連複は7点区切り、3連単は42点区切りの3区分"
    "（本・準・伏）です。";
inline constexpr const char* kHitListFile = "ATARILIST.txt";
// The main window's Text6 around the window's load.
inline constexpr const char* kBigPayoutStartText = "過去の的中リストを開始しました。しばらくお待ちください。。。。。。。";
inline constexpr const char* kBigPayoutEndText = "過去の的中リスト終了";
inline constexpr int kHitGridRows = 5000;
inline constexpr int kHitGridColumns = 20;
inline constexpr int64_t kBigPayoutYen = 10000;  // listed when paying more
// The grid's payout column, "配当(円)": its first view shows every column
// up to and including it whole.
inline constexpr int kHitPayoutColumn = 9;

struct BigPayoutList {
  GridModel tekichuFG;  // 5000 x 20, row 0 and column 0 fixed
  std::string label1 = kBigPayoutNote;
  int64_t hitLines = 0;     // 19-field lines made (in ATARILIST.txt when it was written)
  int64_t payoutLines = 0;  // 22-field lines made
  int64_t listed = 0;       // hits above 10000 yen, also those past the grid's last row
  bool listWritten = true;  // ATARILIST.txt could be written
  std::string listRefusal;  // else why it was not written, as FailureNote gives it
  // The code table was saved as UTF-8: the racecourse names of the list are garbled.
  bool codeTableUtf8 = false;
  // Inputs that could not be read whole, "<name>（<reason>）" relative to
  // the application folder: the code table, also when empty (then no
  // venue-day is read), or
  // results hit records that are there. The hit list is then not replaced.
  std::vector<std::string> unreadFiles;
  // The closing text names a failure (the hit list could not be written, an
  // input could not be read, or its names are garbled).
  bool Failed() const;
};

// The inputs of the load as a whole: the code table, which it cannot do
// without. Each venue-day's results hit records are read as the walk meets
// them; one that is there but cannot be read keeps the hit list as it was.
const InputTable& BigPayoutListInputs();

// The window's load: walks the archive (one progress text per calendar day in
// Text6, each followed by one pump), reads JRACODE/CodeTable.csv anew.
BigPayoutList LoadBigPayoutList(const std::filesystem::path& appFolder, Reporter& reporter);

// The main window's Text6 at the load's end: "過去の的中リスト終了", with a
// note naming TEKICHU/ATARILIST.txt when it could not be written.
ClosingText BigPayoutClosingText(const BigPayoutList& list);

// The command line's account: lines written (19- and 22-field; none when
// the file could not be written), hits listed, and the first `rows` listed
// rows with their cells joined by "|".
std::vector<std::string> BigPayoutSummaryLines(const BigPayoutList& list, int rows = 3);

}  // namespace konshu
