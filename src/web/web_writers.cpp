/*
 * Writes a race's three web outputs from the prediction state. The race page is built whole in
 * memory and put in place once per race in a run. The day's block text and print page instead
 * collect each race's part through the run's StartedFiles, and DayPart learns from it whether this
 * run started the file. WriteRacePage and WriteDayBlocks compute state.webPageStrings for the
 * current race, while WriteDayPrintPage only reads them, so it must follow one of them for the
 * same race. Print pages the run starts wait in state.webFiles.unclosedPrintPages until race 12 or
 * FinishDayPrintPages writes their closing part.
 */
#include "web/web_writers.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "common/codec.h"
#include "common/keys.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"
#include "common/replacefile.h"
#include "common/textlines.h"
#include "web/cp932_literal.h"
#include "web/page_frame.h"
#include "web/site_settings.h"
#include "web/web_strings.h"

namespace konshu {

namespace {

constexpr std::string_view kPageFolder = "miroz_tandel_yosou";
constexpr std::string_view kDayFolder = "miroz_tandel_wp";

// A page built in memory; Done puts it in place whole.
class WholePage {
 public:
  // out_ is declared after page_, so page_ exists before the writer is bound to it; keep that
  // member order.
  explicit WholePage(std::filesystem::path path) : path_(std::move(path)), out_(page_) {}
  LineWriter& out() { return out_; }
  void Done() {
    (void)out_.Close();  // lines kept in memory: nothing to fail
    // Throws FileWriteError carrying the write's error, so the run learns that the page failed.
    if (const WriteResult written = ReplaceFileWhole(path_, page_); !written)
      throw FileWriteError("cannot write", path_, written.error());
  }

 private:
  std::filesystem::path path_;
  std::string page_;
  LineWriter out_;
};

// The race's part of a day file gathered over the run: built in memory and
// appended to the file's temporary, which the run puts in place at its end.
// A failed write keeps the old file.
class DayPart {
 public:
  DayPart(StartedFiles& started, const std::filesystem::path& path)
      : started_(started), path_(path), isNew_(started.Open(path)), out_(part_) {
    // Open's result is empty on failure and otherwise tells whether this run started the file. A
    // throw here skips the destructor, so nothing is appended for a file that failed to open.
    if (!isNew_) Fail("cannot open");
  }
  // A part left unfinished by an error still goes to the file, as far as
  // it got (a failure keeps the old file).
  ~DayPart() {
    // A failed write is kept with the file and named when the run commits.
    if (out_.Close()) (void)started_.Append(path_, part_);
  }
  DayPart(const DayPart&) = delete;
  DayPart& operator=(const DayPart&) = delete;
  bool isNew() const { return *isNew_; }
  LineWriter& out() { return out_; }
  void Done() {
    (void)out_.Close();  // lines kept in memory: nothing to fail
    if (const WriteResult written = started_.Append(path_, part_); !written) Fail("cannot write");
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    throw FileWriteError(what, path_, started_.Result(path_).error());
  }
  StartedFiles& started_;
  std::filesystem::path path_;
  std::optional<bool> isNew_;
  std::string part_;
  LineWriter out_;
};

std::filesystem::path DayFile(const std::filesystem::path& appFolder, const WebRaceValues& race,
                              std::string_view suffix) {
  // For race date "20260516" and suffix "-abc.txt", the result is "20260516-abc.txt" in the day
  // folder.
  return ResolveInFolder(appFolder, kDayFolder) / (race.raceDate + std::string(suffix));
}

// The rank-1 horse of the race, or 0 when the race has no runner of rank 1.
int RankOneHorse(const PredictionsState& state) {
  // Stops at the smaller of HorseCount and kMaxHorseNumber. The ranks " 1", "01" and "1" all count
  // as first, and the lowest such horse number is returned.
  for (int h = 1; h <= state.HorseCount && h <= kMaxHorseNumber; ++h) {
    const std::string& rank = state.PredictedRank[static_cast<size_t>(h)];
    if (rank == " 1" || rank == "01" || rank == "1") return h;
  }
  return 0;
}

bool IsRace12(const WebPageStrings& s) { return s.WebRaceNo == "12"; }

void WriteBlock(LineWriter& out, const PredictionsState& state, const WebPageStrings& s) {
  const RaceInfoRow& info = state.RaceInfo.at(static_cast<size_t>(state.CurrentRace));
  const std::string& start = info[kInfoStartTime];
  const std::string& dot = KONSHU_CP932("・");
  out.WriteLine("<!-- wp:heading -->");
  // The start time is split into its first and last two characters: "1025" gives hour "10" and
  // minutes "25".
  out.WriteLine("<h2><strong>" + HtmlEscape(DropLeadingZero(info[kInfoRaceNo])) + "R " + HtmlEscape(info[kInfoSurface]) +
                " " + HtmlEscape(info[kInfoDistance]) + KONSHU_CP932("m 発走 ") + HtmlEscape(TextPart(start, 0, 2)) +
                KONSHU_CP932("：") + HtmlEscape(TextPart(start, 2, 2)) + "</strong></h2>");
  out.WriteLine("<!-- /wp:heading -->");
  out.WriteLine("<!-- wp:table -->");
  out.WriteLine("<figure class=\"wp-block-Table\">");
  out.WriteLine("<table class=\"\">");
  out.WriteLine("<tbody>");
  out.WriteLine(KONSHU_CP932("<tr><th>単勝・複勝</th><td>出馬表の予想順位を参考にして下さい</td></tr>"));
  out.WriteLine(KONSHU_CP932("<tr><th>馬連・馬単</th><td>") + JoinedPairs(s, dot) + "</td></tr>");
  out.WriteLine(KONSHU_CP932("<tr><th>3連複・3連単</th><td>") + JoinedTrios(s, dot) + "</td></tr>");
  out.WriteLine("</tbody>");
  out.WriteLine("</table>");
  out.WriteLine("</figure>");
  out.WriteLine("<!-- /wp:table -->");
  out.WriteLine("<!-- wp:table -->");
  out.WriteLine("<figure class=\"wp-block-Table\">");
  out.WriteLine("<table class=\"\">");
  out.WriteLine("<tbody>");
  out.WriteLine(KONSHU_CP932("<tr><th>枠</th><th>馬番</th><th>予想</th><th>馬名</th><th>性齢</th><th>負担重量</th>"
                             "<th>騎手</th><th>調教師</th></tr>"));
  // Writes one row per horse from 1 to HorseCount, and at() throws when a per-horse array is
  // shorter. The horse name is cut by Cp932Left to 9, and the jockey and trainer to 4.
  for (int h = 1; h <= state.HorseCount; ++h) {
    const auto i = static_cast<size_t>(h);
    const WebHorseCells cells =
        ComputeWebHorseCells(state.HorseFrameNo.at(i), state.PredictedRank.at(i), state.HorseAge.at(i));
    out.WriteLine("<tr><td><strong>" + cells.frameText + "</strong></td><td>" + std::to_string(h) + "</td><td>" +
                  cells.rankText + "</td><td>" + HtmlEscape(Cp932Left(state.HorseName.at(i), 9)) + "</td><td>" +
                  HtmlEscape(state.HorseSex.at(i)) + cells.ageText + "</td><td>" +
                  HtmlEscape(state.HorseCarriedWeight.at(i)) + "kg</td><td>" +
                  HtmlEscape(Cp932Left(state.HorseJockey.at(i), 4)) + "</td><td>" +
                  HtmlEscape(Cp932Left(state.HorseTrainer.at(i), 4)) + "</td></tr>");
  }
  out.WriteLine("</tbody>");
  out.WriteLine("</table>");
  out.WriteLine("</figure>");
  out.WriteLine("<!-- /wp:table -->");
}

void ClosingPart(LineWriter& out, const WebPageContext& c) {
  MainColumnEnd(out);
  ContainerEnd(out);
  SiteFooter(out, c);
  HtmlDocEnd(out);
}

// The race page: miroz_tandel_yosou/<date>_<course>_r<race number>.txt. The
// folder is looked up without regard to case; the name is the program's own.
std::filesystem::path RacePageFile(const std::filesystem::path& appFolder, const WebRaceValues& race,
                                   const WebPageStrings& s) {
  // Race "2026051606030511" with course part "abc" gives "20260516_abc_r11.txt".
  return ResolveInFolder(appFolder, kPageFolder) / (race.raceDate + "_" + race.courseFilePart + "_r" + s.WebRaceNo + ".txt");
}

// The site's settings as the run read them; the defaults when the run read
// none (a writer on its own).
WebSiteSettings SiteSettings(const PredictionsState& state) {
  // A writer run without the settings input finds no entry and uses the defaults. An entry whose
  // read failed also gives the defaults, through FromRead.
  const auto read = state.writerInputs.find(WebSiteSettings::kFileName);
  return read == state.writerInputs.end() ? WebSiteSettings() : WebSiteSettings::FromRead(read->second);
}

void ComputeStrings(PredictionsState& state) {
  state.webPageStrings = ComputeWebPageStrings(state.CurrentRaceId(), state.bets.umatanBets, state.SheetTrioLine);
}

}  // namespace

void WriteRacePage(PredictionsState& state, const std::filesystem::path& appFolder) {
  // Computed before the duplicate check, so state.webPageStrings holds this race's texts for the
  // print page even when the page is skipped.
  ComputeStrings(state);
  const std::string& id = state.CurrentRaceId();
  const WebRaceValues race = ComputeWebRaceValues(id, state.codeTable);
  // ComputeWebRaceValues has already thrown for any id but 16 digits, so both substrings exist.
  // The key keeps the date, racecourse and race number: "2026051606030511" gives "202605160611".
  // The same race met again in the run writes nothing.
  const std::string raceKey = id.substr(0, 10) + id.substr(14, 2);
  if (!state.webFiles.writtenRacePages.insert(raceKey).second) return;

  const WebPageStrings& s = state.webPageStrings;
  const std::filesystem::path path = RacePageFile(appFolder, race, s);
  const WebSiteSettings site = SiteSettings(state);
  const WebPageContext c{state, s, race, site};
  WholePage page(path);
  LineWriter& out = page.out();
  // Only the run's first race page is kept, for the summary line.
  if (state.webFiles.firstRacePage.empty()) state.webFiles.firstRacePage = path.string();
  // The page's parts follow the order of these calls, and the race link table appears both above
  // and below the race card.
  HtmlDocStart(out);
  RaceMetaLines(out);
  RaceTitleLine(out, c);
  StylesheetLink(out);
  FaviconLink(out);
  HeadEndBodyStart(out);
  SiteHeader(out, c, "fS11 bggray");
  ContainerStart(out);
  BreadcrumbLine(out, c);
  MainColumnStart(out, c);
  CourseTabs(out, c);
  RaceLinkTable(out, c);
  RaceInfoPara(out, c);
  BetsTable(out, c);
  RaceCardTable(out, c);
  RaceLinkTable(out, c);
  MainColumnEnd(out);
  SideNavi(out, c);
  SideAdBlock(out, c);
  MainAdBlock(out, c);
  ContainerEnd(out);
  SiteFooter(out, c);
  TrackingScript(out, c);
  HtmlDocEnd(out);
  page.Done();
  // Done throws on failure, so a page that could not be written is not counted.
  ++state.webFiles.racePagesWritten;
}

std::vector<std::filesystem::path> RacePageFiles(std::string_view jvRaceId, const CodeTable& codeTable,
                                                 const std::filesystem::path& appFolder) {
  // Checked first, so a malformed id gives no files instead of the throw from
  // ComputeWebRaceValues. Empty bets and trio lines are enough, since the name needs only the race
  // number.
  if (!IsAsciiDigits(jvRaceId, 16)) return {};
  return {RacePageFile(appFolder, ComputeWebRaceValues(jvRaceId, codeTable),
                       ComputeWebPageStrings(jvRaceId, {}, {}))};
}

void WriteDayBlocks(PredictionsState& state, const std::filesystem::path& appFolder) {
  ComputeStrings(state);
  const std::string& id = state.CurrentRaceId();
  const WebRaceValues race = ComputeWebRaceValues(id, state.codeTable);
  const std::filesystem::path path = DayFile(appFolder, race, "-" + race.courseFilePart + ".txt");
  DayPart part(state.startedFiles, path);
  LineWriter& out = part.out();
  state.webFiles.blockFiles.insert(path.string());
  // A race without a rank-1 horse adds no block, but its file is still listed and can still take
  // "Finish".
  if (RankOneHorse(state) != 0) WriteBlock(out, state, state.webPageStrings);
  // "Finish" needs race 12 and a file the run did not start with this race, so a day whose first
  // written race is 12 gets none.
  if (!part.isNew() && IsRace12(state.webPageStrings)) out.WriteLine("Finish");
  part.Done();
}

void WriteDayPrintPage(PredictionsState& state, const std::filesystem::path& appFolder) {
  const std::string& id = state.CurrentRaceId();
  const WebRaceValues race = ComputeWebRaceValues(id, state.codeTable);
  // These are the texts WriteRacePage or WriteDayBlocks computed for this race; nothing here
  // computes them.
  const WebPageStrings& s = state.webPageStrings;
  const std::filesystem::path path = DayFile(appFolder, race, "_" + race.courseFilePart + "_pdf.txt");
  const WebSiteSettings site = SiteSettings(state);
  const WebPageContext c{state, s, race, site};
  DayPart part(state.startedFiles, path);
  LineWriter& out = part.out();
  state.webFiles.printPages.insert(path.string());
  // Only a file this run starts gets the head, and that file then waits in unclosedPrintPages for
  // its closing part.
  if (part.isNew()) {
    state.webFiles.unclosedPrintPages.insert(path.string());
    HtmlDocStart(out);
    StylesheetLink(out);
    HeadEndBodyStart(out);
    SiteHeader(out, c, "fS11");
    ContainerStart(out);
    BreadcrumbLine(out, c);
    MainColumnStart(out, c);
    CourseTabs(out, c);
  }
  if (RankOneHorse(state) != 0) {
    RaceLinkTable(out, c);
    RaceInfoPara(out, c);
    BetsTable(out, c);
    RaceCardTable(out, c);
  }
  // erase returns 1 only for a page still waiting, so the closing part is written once, and a page
  // this run did not start gets none.
  if (IsRace12(s) && state.webFiles.unclosedPrintPages.erase(path.string()) != 0) ClosingPart(out, c);
  part.Done();
}

std::string WebSummaryLine(const WebRunFiles& files) {
  return "web pages: race pages " + std::to_string(files.racePagesWritten) + ", block files " +
         std::to_string(files.blockFiles.size()) + ", print pages " + std::to_string(files.printPages.size()) +
         ", first race page " + (files.firstRacePage.empty() ? "none" : files.firstRacePage);
}

void FinishDayPrintPages(PredictionsState& state, const std::filesystem::path& appFolder) {
  const WebSiteSettings site = SiteSettings(state);
  // An empty race value set. The closing part is built from it, the site settings and whatever
  // page strings the state holds.
  const WebRaceValues race{};
  const WebPageContext c{state, state.webPageStrings, race, site};
  std::string failed;
  for (const std::string& name : state.webFiles.unclosedPrintPages) {
    const std::filesystem::path path(name);
    std::string part;
    LineWriter out(part);
    ClosingPart(out, c);
    (void)out.Close();  // lines kept in memory: nothing to fail
    // A failed append does not stop the loop. Each failure joins the list with its
    // application-relative name and note, and all of them are thrown together after the set is
    // cleared.
    if (const WriteResult written = state.startedFiles.Append(path, part); !written)
      failed += (failed.empty() ? "" : ", ") + AppRelativeName(path, appFolder) +
                state.startedFiles.Result(path).Note();
  }
  // Cleared even when some appends failed, so a later call does not try those pages again.
  state.webFiles.unclosedPrintPages.clear();
  if (!failed.empty()) throw std::runtime_error("cannot finish " + failed);
}

}  // namespace konshu
