/*
 * Writes the pieces of an HTML page line by line through a LineWriter, filling fixed fragments
 * with values from the WebPageContext: race values, web strings, site settings and, for the race
 * paragraph and card table, the prediction state. Fixed Japanese text is kept as UTF-8 literals
 * and converted to CP932, either through KONSHU_CP932 (converted once at each place of use) or
 * through Utf8ToCp932 (converted on every call), so every line goes out in one encoding. The
 * pieces hold no state. A page is well formed only when the caller calls them in document order
 * and pairs the openers with their closers: HtmlDocStart with HtmlDocEnd, SiteHeader with
 * SiteFooter, ContainerStart with ContainerEnd, and MainColumnStart with MainColumnEnd.
 */
#include "web/page_frame.h"

#include <string>

#include "common/codec.h"
#include "web/cp932_literal.h"

namespace konshu {

namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The leading blanks only indent the page source; the browser ignores them.
void Line(LineWriter& out, size_t blanks, std::string_view text) { out.WriteLine(Blanks(blanks) + std::string(text)); }

// The race heading of the title and the header: racecourse, meeting and day,
// race number.
std::string RaceHeading(const WebPageContext& c) {
  // The racecourse name appears twice, before the meeting and again before the day. For example,
  // meeting "3", day "2" and race "11" give a tail of 3回<name>2日｜11R. The same heading fills both
  // the title and the h1.
  return KONSHU_CP932("無料競馬予想｜") + c.race.racecourseName + KONSHU_CP932("｜") + c.race.meetingDigit +
         KONSHU_CP932("回") + c.race.racecourseName + c.strings.WebNichiji + KONSHU_CP932("日｜") +
         c.strings.WebRaceNo + "R";
}

void AdBlock(LineWriter& out, const WebPageContext& c, size_t indent, std::string_view typeWord,
             std::string_view sizeComment, const std::string& slot, std::string_view width, std::string_view height) {
  // Writes the first script tag, which assigns the ad variables whose names come from the site
  // settings, and then a second tag that loads adScript. typeWord goes into the first tag's type
  // attribute as given, and every line gets the same indent.
  Line(out, indent, "<script type=\"" + std::string(typeWord) + "\"><!--");
  Line(out, indent, c.site.adClientName + " = \"" + c.site.adClient + "\";");
  Line(out, indent, sizeComment);
  Line(out, indent, c.site.adSlotName + " = \"" + slot + "\";");
  Line(out, indent, c.site.adWidthName + " = " + std::string(width) + ";");
  Line(out, indent, c.site.adHeightName + " = " + std::string(height) + ";");
  Line(out, indent, "//-->");
  Line(out, indent, "</script>");
  Line(out, indent, "<script type=\"text/javascript\"");
  Line(out, indent, "src=\"" + c.site.adScript + "\">");
  Line(out, indent, "</script>");
}

}  // namespace

// Returns empty when pos is past the end, and substr clips len to what remains; for example,
// "0930" gives "09" at 0 and "30" at 2, while "093" gives "3" at 2.
std::string TextPart(std::string_view text, size_t pos, size_t len) {
  return pos < text.size() ? std::string(text.substr(pos, len)) : std::string();
}

std::string JoinedPairs(const WebPageStrings& s, std::string_view joiner) {
  std::string text;
  // Reads WebPairNos entries 1 to 6 and elements [1] and [2] of each, so index 0 is not read. The
  // joiner goes before every pair except the first, for example "1-2&nbsp;・&nbsp;3-5…".
  for (size_t p = 1; p <= 6; ++p) {
    if (p > 1) text += joiner;
    text += s.WebPairNos[p][1] + "-" + s.WebPairNos[p][2];
  }
  return text;
}

std::string JoinedTrios(const WebPageStrings& s, std::string_view joiner) {
  std::string text;
  // Works the same way as JoinedPairs, but over trios 1 to 7, with three numbers each.
  for (size_t t = 1; t <= 7; ++t) {
    if (t > 1) text += joiner;
    text += s.WebTrioNos[t][1] + "-" + s.WebTrioNos[t][2] + "-" + s.WebTrioNos[t][3];
  }
  return text;
}

void HtmlDocStart(LineWriter& out) {
  out.WriteLine("<!DOCTYPE html>");
  out.WriteLine("");
  out.WriteLine("<html>");
  out.WriteLine("<head>");
  out.WriteLine("<meta charset=\"UTF-8\">");
}

void RaceMetaLines(LineWriter& out) {
  // KONSHU_CP932 keeps each converted literal in a function-local static, so the conversion runs
  // only on the first call at this place.
  out.WriteLine(KONSHU_CP932("<meta name=\"Keywords\" content=\"無料競馬予想,無料予想,競馬,競馬予想\">"));
  out.WriteLine(KONSHU_CP932(
      "<meta name=\"Description\" "
      "content=\"毎週開催されるJRA競馬1R～3Rまでの競馬予想を無料で公開！稀に全レースを公開することも！？\">"));
}

void RaceTitleLine(LineWriter& out, const WebPageContext& c) {
  out.WriteLine("<title>" + RaceHeading(c) + "</title>");
}

void StylesheetLink(LineWriter& out) {
  out.WriteLine("<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/common.css\">");
}

void FaviconLink(LineWriter& out) { out.WriteLine("<link rel=\"shortcut icon\" href=\"../images/favicon.png\">"); }

void HeadEndBodyStart(LineWriter& out) {
  out.WriteLine("</head>");
  out.WriteLine("<body>");
  out.WriteLine("");
}

void SiteHeader(LineWriter& out, const WebPageContext& c, std::string_view firstNaviClass) {
  Line(out, 0, "<div id=\"wraptop\">");
  Line(out, 1, "<div id=\"header_bk\">");
  Line(out, 2, "<div id=\"header\">");
  Line(out, 2, "<h1>" + RaceHeading(c) + "</h1>");
  Line(out, 4, "<div id=\"logo\">");
  Line(out, 5, KONSHU_CP932("<a href=\"/\"><img class=\"bdrad bdweb bdmoz\" src=\"../images/logo.png\" "
                            "alt=\"ミロズタンデル\" width=\"316\" height=\"100\"></a>"));
  Line(out, 4, "</div><!--// logo-->");
  Line(out, 5, "<div id=\"globalnavi\">");
  Line(out, 9, "<ul>");
  struct Item {
    const char* path;
    const char* cls;
    const char* text;
  };
  // Lists the navigation items in display order. The first has no class of its own and takes the
  // caller's firstNaviClass, while the others carry a fixed class.
  static const Item kItems[] = {{"/expectation", nullptr, "競馬予想"}, {"/game", "fS11", "競馬ゲーム"},
                                {"/bet", "fS10", "馬券の買い方"},       {"/horse_race", "fS11", "競馬"},
                                {"/theory", "fS11", "競馬理論"},        {"/horse", "fS11", "競走馬"},
                                {"/jockey", "fS11", "騎手"},            {"/track", "fS11", "競馬場"},
                                {"/state", "fS11", "馬場状態"}};
  for (const Item& item : kItems) {
    // Each item's text is converted on every call and is used as both the title attribute and the
    // link text.
    const std::string text = Utf8ToCp932(item.text);
    const std::string cls = item.cls ? std::string(item.cls) : std::string(firstNaviClass);
    Line(out, 9,
         "<li><a href=\"" + c.site.siteAddress + item.path + "\" class=\"" + cls + "\" title=\"" + text + "\">" +
             text + "</a></li>");
  }
  Line(out, 9, "</ul>");
  Line(out, 5, "</div><!--// globalnavi-->");
  Line(out, 3, "</div><!--// header-->");
  Line(out, 2, "</div><!--// header_bk-->");
  out.WriteLine("");
}

void ContainerStart(LineWriter& out) {
  Line(out, 2, "<div id=\"container_bk\" class=\"pb30\">");
  Line(out, 3, "<div id=\"container\">");
  out.WriteLine("");
}

void BreadcrumbLine(LineWriter& out, const WebPageContext& c) {
  out.WriteLine(KONSHU_CP932("<div id=\"pan\"><a href=\"/\">ホーム</a>&nbsp;/&nbsp;<a href=\"") + c.site.siteAddress +
                KONSHU_CP932("/expectation\">競馬予想</a>&nbsp;/&nbsp;") + c.race.racecourseName +
                "</div><!--// pan-->");
  out.WriteLine("");
}

void MainColumnStart(LineWriter& out, const WebPageContext& c) {
  out.WriteLine("<div id=\"maincol\" class=\"clear\">");
  out.WriteLine(KONSHU_CP932("<!-- 本文はここから始まっています -->"));
  out.WriteLine(KONSHU_CP932("<h2 class=\"b f18\"><img src=\"../images/subicon.png\" align=\"left\">無料競馬予想</h2>"));
  out.WriteLine("<p class=\"mt10 ml8 lh20\">");
  out.WriteLine("<b>" + c.race.year + KONSHU_CP932("年") + c.strings.WebMonth + KONSHU_CP932("月") + c.strings.WebDay +
                KONSHU_CP932("日(") + c.strings.WebWeekday + ")</b>");
  out.WriteLine("</p>");
}

void CourseTabs(LineWriter& out, const WebPageContext& c) {
  Line(out, 0, "<div id=\"yosounavi\">");
  Line(out, 5, "<ul>");
  // Writes three fixed course words, giving three tab links for raceDate whatever the race's own
  // course is; the anchors have no text.
  for (const char* word : {"nakayama", "hanshin", "chukyo"})
    Line(out, 9,
         "<li><a href=\"" + c.site.siteAddress + "/expectation/" + c.race.raceDate + "_" + word +
             ".html\" class=\"\"></a></li>");
  Line(out, 5, "</ul>");
  Line(out, 0, "</div><!--// yosounavi-->");
  out.WriteLine("");
}

void RaceLinkTable(LineWriter& out, const WebPageContext& c) {
  Line(out, 0, "<table class=\"raceList\">");
  Line(out, 4, "<tr>");
  // Builds the race links 1R to 12R. Each takes its class from WebRaceLinkClass[k] (indices 1 to
  // 12) and targets raceDate_courseWord_rk.html; for example, k=3 links to …_r3.html with the
  // title "3R".
  for (size_t k = 1; k <= 12; ++k) {
    const std::string no = std::to_string(k);
    Line(out, 8,
         "<td class=\"" + c.strings.WebRaceLinkClass[k] + "\"><a href=\"" + c.site.siteAddress + "/expectation/" +
             c.race.raceDate + "_" + c.race.courseWord + "_r" + no + ".html\" title=\"" + no + "R\">" + no +
             "R</a></td>");
  }
  Line(out, 4, "</tr>");
  Line(out, 0, "</table>");
  out.WriteLine("");
}

void RaceInfoPara(LineWriter& out, const WebPageContext& c) {
  // at() throws when CurrentRace falls outside RaceInfo.
  const RaceInfoRow& info = c.state.RaceInfo.at(static_cast<size_t>(c.state.CurrentRace));
  const std::string& start = info[kInfoStartTime];
  out.WriteLine("<p class=\"mt5 ml8 lh20\">");
  out.WriteLine("<b>" + c.strings.WebRaceNo + "R<br />");
  // The start time is split into hour and minute digits, so "1525" prints as 15：25; a shorter text
  // leaves the missing part empty.
  out.WriteLine("&nbsp;&nbsp;&nbsp;" + HtmlEscape(info[kInfoSurface]) + "&nbsp;&nbsp;&nbsp;" +
                HtmlEscape(info[kInfoDistance]) + "m&nbsp;&nbsp;&nbsp;" + KONSHU_CP932("発走&nbsp;") +
                HtmlEscape(TextPart(start, 0, 2)) + KONSHU_CP932("：") + HtmlEscape(TextPart(start, 2, 2)) +
                "<br /><br />");
  out.WriteLine(KONSHU_CP932("<img src=\"../images/arrow.png\" alt=\"arrow\">予想・買い目</b>"));
  out.WriteLine("</p>");
}

void BetsTable(LineWriter& out, const WebPageContext& c) {
  // Holds a reference to the cached static string, so the joiner stays valid for the whole
  // function.
  const std::string& joiner = KONSHU_CP932("&nbsp;・&nbsp;");
  Line(out, 0, "<table class=\"yosouList\">");
  Line(out, 4, "<tr>");
  Line(out, 8, KONSHU_CP932("<th bgcolor=\"#DCDCDC\">単勝・複勝</th>"));
  Line(out, 8, KONSHU_CP932("<td>出馬表の予想順位を参考にして下さい</td>"));
  Line(out, 4, "</tr>");
  Line(out, 4, "<tr>");
  Line(out, 8, KONSHU_CP932("<th bgcolor=\"#DCDCDC\">馬連・馬単</th>"));
  Line(out, 8, "<td>" + JoinedPairs(c.strings, joiner) + "</td>");
  Line(out, 4, "</tr>");
  Line(out, 4, "<tr>");
  Line(out, 8, KONSHU_CP932("<th bgcolor=\"#DCDCDC\">３連複・３連単</th>"));
  Line(out, 8, "<td>" + JoinedTrios(c.strings, joiner) + "</td>");
  Line(out, 4, "</tr>");
  Line(out, 0, "</table>");
}

void RaceCardTable(LineWriter& out, const WebPageContext& c) {
  out.WriteLine("<p class=\"mt10 ml8 lh20\">");
  out.WriteLine(KONSHU_CP932("<img src=\"../images/arrow.png\" alt=\"arrow\"><b>出馬表</b>"));
  out.WriteLine("</p>");
  out.WriteLine("<table class=\"raceDetail\">");
  out.WriteLine("<tr>");
  // These headings are converted from UTF-8 on every call.
  for (const char* heading : {"<th>枠</th>", "<th>馬番</th>", "<th bgcolor=\"#FFD700\">予想</th>", "<th>馬名</th>",
                              "<th>性齢</th>", "<th>負担重量</th>", "<th>騎手</th>", "<th>調教師</th>"})
    Line(out, 4, Utf8ToCp932(heading));
  out.WriteLine("</tr>");
  const PredictionsState& s = c.state;
  // Rows follow horse number, not predicted order. Every list is read with at(), so one shorter
  // than HorseCount+1 throws partway through the table, after some rows are already written.
  for (int h = 1; h <= s.HorseCount; ++h) {
    const auto i = static_cast<size_t>(h);
    // ComputeWebHorseCells derives the frame class, font tag, frame text, rank text and age text
    // from the raw frame, rank and age.
    const WebHorseCells cells = ComputeWebHorseCells(s.HorseFrameNo.at(i), s.PredictedRank.at(i), s.HorseAge.at(i));
    out.WriteLine("<tr>");
    Line(out, 3, "<td class=\"" + cells.frameClass + "\">" + cells.frameFontTag + "<b>" + cells.frameText + "</b></td>");
    Line(out, 3, "<td>" + std::to_string(h) + "</td>");
    Line(out, 3, "<td>" + cells.rankText + "</td>");
    // Free-text fields are escaped after being cut to CP932 widths: the name to 9 characters, and
    // the jockey and trainer to 4.
    Line(out, 3, "<td>" + HtmlEscape(Cp932Left(s.HorseName.at(i), 9)) + "</td>");
    Line(out, 3, "<td>" + HtmlEscape(s.HorseSex.at(i)) + cells.ageText + "</td>");
    Line(out, 3, "<td>" + HtmlEscape(s.HorseCarriedWeight.at(i)) + "kg</td>");
    Line(out, 3, "<td>" + HtmlEscape(Cp932Left(s.HorseJockey.at(i), 4)) + "</td>");
    Line(out, 3, "<td>" + HtmlEscape(Cp932Left(s.HorseTrainer.at(i), 4)) + "</td>");
    out.WriteLine("</tr>");
  }
  out.WriteLine("</table>");
}

void MainColumnEnd(LineWriter& out) {
  out.WriteLine("<!--// maincol--></div>");
  out.WriteLine("");
}

void SideNavi(LineWriter& out, const WebPageContext& c) {
  // Every link in the side menu is built from siteAddress followed by a fixed path.
  const std::string& site = c.site.siteAddress;
  Line(out, 0,
       "<div id=\"subnav\"><a href=\"" + site +
           KONSHU_CP932("/expectation\"><img src=\"../images/links_expectation.png\" width=\"200\" height=\"50\" "
                        "alt=\"競馬予想\">"));
  Line(out, 0, "<div id=\"subnavTitle\"></div>");
  Line(out, 4, "<ul>");
  Line(out, 8, "<li><a href=\"" + site + KONSHU_CP932("/expectation/charge.html\">競馬予想(有料版)</a></li>"));
  Line(out, 8, "<li><a href=\"" + site + KONSHU_CP932("/expectation/free.html\">競馬予想(一部無料版)</a></li>"));
  Line(out, 8, "<li><a href=\"" + site + KONSHU_CP932("/expectation/database.html\">競馬予想(過去分)</a></li>"));
  Line(out, 8, "<li><a href=\"" + site + KONSHU_CP932("/expectation/hitlist.html\">的中情報</a></li>"));
  Line(out, 4, "</ul>");
  Line(out, 0, "</div><!--// subnav-->");
  out.WriteLine("");
}

void SideAdBlock(LineWriter& out, const WebPageContext& c) {
  out.WriteLine("<div id=\"submenu_ad1\">");
  // The side block uses indent 4, a size of 160 by 600 and slot adSlotSide; the main block below
  // uses indent 0, a size of 728 by 90 and adSlotMain.
  AdBlock(out, c, 4, "Text/javascript", KONSHU_CP932("/* 160x600, 作成済み 09/12/11 */"), c.site.adSlotSide, "160",
          "600");
  out.WriteLine("</div><!--// submenu_ad1-->");
}

void MainAdBlock(LineWriter& out, const WebPageContext& c) {
  out.WriteLine("<div id=\"mainad\">");
  AdBlock(out, c, 0, "text/javascript", KONSHU_CP932("/* 728x90, 作成済み 09/12/20 */"), c.site.adSlotMain, "728",
          "90");
  out.WriteLine("</div><!--// mainad-->");
  out.WriteLine("");
}

void ContainerEnd(LineWriter& out) {
  // Closes container and container_bk, which ContainerStart opened, in reverse order.
  Line(out, 8, "</div><!--// container-->");
  Line(out, 4, "</div><!--// container_bk-->");
  out.WriteLine("");
}

void SiteFooter(LineWriter& out, const WebPageContext& c) {
  const std::string& site = c.site.siteAddress;
  Line(out, 4, "<div id=\"footer_bk\">");
  Line(out, 8, "<div id=\"footer\">");
  // Builds the footer links on siteAddress. contactMail goes into the mailto link, and noticeClass
  // is added after "b" in the paragraph's class list.
  Line(out, 12,
       "<p class=\"b " + c.site.noticeClass + KONSHU_CP932("\">┃<a href=\"") + site +
           KONSHU_CP932("/info/kiyaku.html\">運営者・規約</a>┃<a href=\"") + site +
           KONSHU_CP932("/info/link.html\">リンク</a>┃<a href=\"") + site +
           KONSHU_CP932("/info/links.html\">相互リンク</a>┃<a href=\"mailto:") + c.site.contactMail +
           KONSHU_CP932("\">お問い合わせ</a>┃<br />"));
  Line(out, 12, "<br />" + c.site.rightsNotice + "</p>");
  Line(out, 8, "</div><!--// footer-->");
  Line(out, 4, "</div><!--// footer_bk-->");
  out.WriteLine("");
  // Closes the wraptop division that SiteHeader opened, so these two pieces must be used together.
  out.WriteLine("</div><!--// wraptop-->");
  out.WriteLine("");
}

void TrackingScript(LineWriter& out, const WebPageContext& c) {
  const WebSiteSettings& s = c.site;
  // trackingComment is written both before and after the two scripts.
  out.WriteLine(s.trackingComment);
  out.WriteLine("<script type=\"text/javascript\">");
  // When the page is viewed, the loader picks the secure or the plain prefix from the page's
  // protocol and then loads the script from trackingHost.
  out.WriteLine("var gaJsHost = ((\"https:\" == document.location.protocol) ? \"" + s.trackingSecurePrefix + "\" : \"" +
                s.trackingPlainPrefix + "\");");
  out.WriteLine("document.write(unescape(\"%3Cscript src='\" + gaJsHost + \"" + s.trackingHost +
                "/ga.js' type='text/javascript'%3E%3C/script%3E\"));");
  out.WriteLine("</script>");
  out.WriteLine("<script type=\"text/javascript\">");
  // The tracker call sits in try/catch, so a failed or missing loader ends that script without an
  // error.
  out.WriteLine("try {");
  out.WriteLine("var pageTracker = _gat._getTracker(\"" + s.trackingId + "\");");
  out.WriteLine("pageTracker._trackPageview();");
  out.WriteLine("} catch(err) {}</script>");
  out.WriteLine(s.trackingComment);
  out.WriteLine("");
}

// Closes body and html, which HeadEndBodyStart and HtmlDocStart opened, so this must be the last
// piece written.
void HtmlDocEnd(LineWriter& out) {
  out.WriteLine("</body>");
  out.WriteLine("</html>");
}

}  // namespace konshu
