/*
 * Checks each piece of the race page frame byte for byte against expected CP932 text with CR LF
 * line ends. The fixture sets up one hand-built race and derives the page strings and race values
 * from it once. Written then runs a single piece against a context over those fields, writes it to
 * a temporary file and reads the bytes back. A test that changes the bets or the race id must
 * recompute strings or race itself, because SetUp computed them only once. The last tests load the
 * site settings from a folder, both without a WEBSITE.ini and with one.
 */
#include "web/page_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "common/recordfile.h"
#include "support/tempdir.h"
#include "web/web_fixture.h"

namespace konshu {
namespace {

using testing::J;

// The lines in CP932, each ended by CR LF.
std::string Lines(std::initializer_list<std::string> utf8) {
  // Each line is converted on its own and followed by CR LF, so the result ends with a line end
  // and an empty entry gives a bare CR LF.
  std::string text;
  for (const std::string& line : utf8) text += J(line) + "\r\n";
  return text;
}

class PageFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The id reads as 2024-01-06, racecourse 06, meeting 05, day 08, race 05; the fixture's code
    // table names course 06 中山, which gives the expected 5回中山8日 and 5R.
    testing::SetWebRace(state, "2024010606050805", 3);
    // Derived once from state; RaceLineAndBets and MissingRacecourseLeavesItsPlacesEmpty recompute
    // these after changing the bets or the id.
    strings = ComputeWebPageStrings(state.CurrentRaceId(), state.bets.umatanBets, state.SheetTrioLine);
    race = ComputeWebRaceValues(state.CurrentRaceId(), state.codeTable);
  }
  std::string Written(const std::function<void(LineWriter&, const WebPageContext&)>& piece) {
    // The context is built anew on each call, so changes a test makes to state after SetUp reach
    // the next piece.
    const WebPageContext c{state, strings, race, site};
    const auto path = dir / "piece.txt";
    {
      // Truncate makes every call start from an empty file, so pieces from earlier calls never add
      // up; the inner scope destroys the writer before the file is read back.
      LineWriter out(path, LineWriter::Mode::Truncate);
      piece(out, c);
    }
    // A failed read gives a text that no expectation contains, so the comparison fails and shows
    // it.
    return ReadFileBytes(path).value_or("(unreadable)");
  }

  testing::TempDir dir;
  PredictionsState state;
  WebPageStrings strings;
  WebRaceValues race;
  // Left default-constructed; the expected links show its example.com address and the footer its
  // contact mail.
  WebSiteSettings site;
};

TEST_F(PageFrame, HeadPieces) {
  // HtmlDocStart takes no context, so the lambda drops it to fit Written's function type.
  EXPECT_EQ(Written([](LineWriter& o, const WebPageContext&) { HtmlDocStart(o); }),
            Lines({"<!DOCTYPE html>", "", "<html>", "<head>", "<meta charset=\"UTF-8\">"}));
  const std::string meta = Written([](LineWriter& o, const WebPageContext&) { RaceMetaLines(o); });
  EXPECT_EQ(meta, Lines({"<meta name=\"Keywords\" content=\"無料競馬予想,無料予想,競馬,競馬予想\">",
                         "<meta name=\"Description\" content=\"毎週開催されるJRA競馬1R～3Rまでの競馬予想を無料で公開！"
                         "稀に全レースを公開することも！？\">"}));
  EXPECT_NE(meta.find("1R\x81\x60" "3R"), std::string::npos);  // the wave dash of CP932
  // Pieces passed without a lambda already take a writer and a context.
  EXPECT_EQ(Written(RaceTitleLine), Lines({"<title>無料競馬予想｜中山｜5回中山8日｜5R</title>"}));
  EXPECT_EQ(Written([](LineWriter& o, const WebPageContext&) {
              StylesheetLink(o);
              FaviconLink(o);
              HeadEndBodyStart(o);
            }),
            Lines({"<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/common.css\">",
                   "<link rel=\"shortcut icon\" href=\"../images/favicon.png\">", "</head>", "<body>", ""}));
}

TEST_F(PageFrame, SiteHeaderOfBothPages) {
  // The value is the class of the first navigation item only; every other item keeps its fixed
  // class, so the two headers must differ in that one attribute.
  for (const char* first : {"fS11 bggray", "fS11"}) {
    const std::string a = "https://www.example.com";
    // The title attribute and the link text are the same string, and every link starts with the
    // site address.
    auto item = [&](const std::string& path, const std::string& cls, const std::string& text) {
      return "         <li><a href=\"" + a + path + "\" class=\"" + cls + "\" title=\"" + text + "\">" + text +
             "</a></li>";
    };
    // Streaming first names the class under test in a failure, since the loop runs the same
    // expectation twice.
    EXPECT_EQ(Written([&](LineWriter& o, const WebPageContext& c) { SiteHeader(o, c, first); }),
              Lines({"<div id=\"wraptop\">", " <div id=\"header_bk\">", "  <div id=\"header\">",
                     "  <h1>無料競馬予想｜中山｜5回中山8日｜5R</h1>", "    <div id=\"logo\">",
                     "     <a href=\"/\"><img class=\"bdrad bdweb bdmoz\" src=\"../images/logo.png\" alt=\"ミロズタンデル\" "
                     "width=\"316\" height=\"100\"></a>",
                     "    </div><!--// logo-->", "     <div id=\"globalnavi\">", "         <ul>",
                     item("/expectation", first, "競馬予想"), item("/game", "fS11", "競馬ゲーム"),
                     item("/bet", "fS10", "馬券の買い方"), item("/horse_race", "fS11", "競馬"),
                     item("/theory", "fS11", "競馬理論"), item("/horse", "fS11", "競走馬"),
                     item("/jockey", "fS11", "騎手"), item("/track", "fS11", "競馬場"),
                     item("/state", "fS11", "馬場状態"), "         </ul>", "     </div><!--// globalnavi-->",
                     "   </div><!--// header-->", "  </div><!--// header_bk-->", ""}))
        << first;
  }
}

TEST_F(PageFrame, ContainerBreadcrumbDateAndTabs) {
  EXPECT_EQ(Written([](LineWriter& o, const WebPageContext&) { ContainerStart(o); }),
            Lines({"  <div id=\"container_bk\" class=\"pb30\">", "   <div id=\"container\">", ""}));
  // The last crumb is the racecourse name taken from the race values, with no link.
  EXPECT_EQ(Written(BreadcrumbLine),
            Lines({"<div id=\"pan\"><a href=\"/\">ホーム</a>&nbsp;/&nbsp;<a "
                   "href=\"https://www.example.com/expectation\">競馬予想</a>&nbsp;/&nbsp;中山</div><!--// pan-->",
                   ""}));
  // The date line drops leading zeros from month and day and adds the weekday: 2024-01-06 is a
  // Saturday.
  EXPECT_EQ(Written(MainColumnStart),
            Lines({"<div id=\"maincol\" class=\"clear\">", "<!-- 本文はここから始まっています -->",
                   "<h2 class=\"b f18\"><img src=\"../images/subicon.png\" align=\"left\">無料競馬予想</h2>",
                   "<p class=\"mt10 ml8 lh20\">", "<b>2024年1月6日(土)</b>", "</p>"}));
  // The three tab links take the race date 20240106; their class and text come out empty in this
  // fixture.
  EXPECT_EQ(Written(CourseTabs),
            Lines({"<div id=\"yosounavi\">", "     <ul>",
                   "         <li><a href=\"https://www.example.com/expectation/20240106_nakayama.html\" "
                   "class=\"\"></a></li>",
                   "         <li><a href=\"https://www.example.com/expectation/20240106_hanshin.html\" "
                   "class=\"\"></a></li>",
                   "         <li><a href=\"https://www.example.com/expectation/20240106_chukyo.html\" "
                   "class=\"\"></a></li>",
                   "     </ul>", "</div><!--// yosounavi-->", ""}));
}

TEST_F(PageFrame, RaceLinkTableMarksTheRace) {
  std::string expected = Lines({"<table class=\"raceList\">", "    <tr>"});
  // Twelve cells, one per race number; only k == 5 is green because the fixture's race is 5R, and
  // each link names the course file part and the number without a leading zero.
  for (int k = 1; k <= 12; ++k) {
    const std::string n = std::to_string(k);
    expected += Lines({"        <td class=\"" + std::string(k == 5 ? "bgnabygreen" : "bgnabyblue") +
                       "\"><a href=\"https://www.example.com/expectation/20240106_nakayama_r" + n + ".html\" title=\"" +
                       n + "R\">" + n + "R</a></td>"});
  }
  expected += Lines({"    </tr>", "</table>", ""});
  EXPECT_EQ(Written(RaceLinkTable), expected);
}

TEST_F(PageFrame, RaceLineAndBets) {
  // The start time 1540 is shown as 15：40 with a full-width colon; surface and distance come from
  // the fixture's race info.
  EXPECT_EQ(Written(RaceInfoPara),
            Lines({"<p class=\"mt5 ml8 lh20\">", "<b>5R<br />",
                   "&nbsp;&nbsp;&nbsp;芝&nbsp;&nbsp;&nbsp;1600m&nbsp;&nbsp;&nbsp;発走&nbsp;15：40<br /><br />",
                   "<img src=\"../images/arrow.png\" alt=\"arrow\">予想・買い目</b>", "</p>"}));
  // Pairs come from umatanBets entries 1 to 6, each four digits split into two numbers without
  // zeros (0312 gives 3-12); trios come from entries 1 to 7 of SheetTrioLine, where a blank entry
  // shows as --.
  EXPECT_EQ(Written(BetsTable),
            Lines({"<table class=\"yosouList\">", "    <tr>", "        <th bgcolor=\"#DCDCDC\">単勝・複勝</th>",
                   "        <td>出馬表の予想順位を参考にして下さい</td>", "    </tr>", "    <tr>",
                   "        <th bgcolor=\"#DCDCDC\">馬連・馬単</th>",
                   "        <td>1-2&nbsp;・&nbsp;1-3&nbsp;・&nbsp;2-1&nbsp;・&nbsp;3-12&nbsp;・&nbsp;11-3&nbsp;・&nbsp;2-4</td>",
                   "    </tr>", "    <tr>", "        <th bgcolor=\"#DCDCDC\">３連複・３連単</th>",
                   "        <td>1-2-7&nbsp;・&nbsp;1-12-7&nbsp;・&nbsp;2-3-1&nbsp;・&nbsp;--&nbsp;・&nbsp;--&nbsp;・&nbsp;--"
                   "&nbsp;・&nbsp;--</td>",
                   "    </tr>", "</table>"}));
  // A race of two runners has one exacta pair: the others show their hyphen.
  state.bets.umatanBets = {"", "0201", "0102"};
  // Recomputed so the page strings see the new bets; with only two pairs given, the third place
  // shows a single hyphen where a blank trio shows two.
  strings = ComputeWebPageStrings(state.CurrentRaceId(), state.bets.umatanBets, state.SheetTrioLine);
  EXPECT_NE(Written(BetsTable).find("<td>2-1&nbsp;" + J("・") + "&nbsp;1-2&nbsp;" + J("・") + "&nbsp;-&nbsp;"),
            std::string::npos);
}

TEST_F(PageFrame, RaceCardRowsInHorseNumberOrder) {
  // Ranks 3, 2, 1 and frames 1, 1, 8 are set so the expected row order can follow neither; the
  // rows come by horse number 1, 2, 3.
  state.PredictedRank[1] = " 3";
  state.PredictedRank[3] = " 1";
  // A two-digit age is kept whole, shown as 牡10, while the fixture's 04 shows as 4.
  state.HorseAge[2] = "10";
  state.HorseFrameNo[3] = "8";
  state.HorseName[2] = J("<&エイシンフラッシュ号") ;  // cut at nine characters, then escaped
  std::string expected = Lines({"<p class=\"mt10 ml8 lh20\">", "<img src=\"../images/arrow.png\" alt=\"arrow\"><b>出馬表</b>",
                                "</p>", "<table class=\"raceDetail\">", "<tr>", "    <th>枠</th>", "    <th>馬番</th>",
                                "    <th bgcolor=\"#FFD700\">予想</th>", "    <th>馬名</th>", "    <th>性齢</th>",
                                "    <th>負担重量</th>", "    <th>騎手</th>", "    <th>調教師</th>", "</tr>"});
  // The fixture pads each name to 36 bytes; the cell keeps nine characters (ウマ1 and six spaces),
  // and the jockey and trainer cells keep four characters each.
  expected += Lines({"<tr>", "   <td class=\"bgwhite\"><b>1</b></td>", "   <td>1</td>", "   <td>3</td>",
                     "   <td>ウマ1      </td>", "   <td>牡4</td>", "   <td>55.0kg</td>", "   <td>騎手  </td>",
                     "   <td>調教師 </td>", "</tr>"});
  expected += Lines({"<tr>", "   <td class=\"bgwhite\"><b>1</b></td>", "   <td>2</td>", "   <td>2</td>",
                     "   <td>&lt;&amp;エイシンフラッ</td>", "   <td>牡10</td>", "   <td>55.0kg</td>",
                     "   <td>騎手  </td>", "   <td>調教師 </td>", "</tr>"});
  // Frame 8 gets the pink class and no font tag.
  expected += Lines({"<tr>", "   <td class=\"bgpink\"><b>8</b></td>", "   <td>3</td>", "   <td>1</td>",
                     "   <td>ウマ3      </td>", "   <td>牡4</td>", "   <td>55.0kg</td>", "   <td>騎手  </td>",
                     "   <td>調教師 </td>", "</tr>", "</table>"});
  EXPECT_EQ(Written(RaceCardTable), expected);
  state.HorseFrameNo[1] = "3";
  // Frame 3 needs a white font tag, expected between the cell opening and the bold mark.
  EXPECT_NE(Written(RaceCardTable).find("   <td class=\"bgred\"><font color=\"#ffffff\"><b>3</b></td>\r\n"),
            std::string::npos);
}

TEST_F(PageFrame, SidePiecesAndFooter) {
  const std::string a = "https://www.example.com";
  EXPECT_EQ(Written([](LineWriter& o, const WebPageContext&) { MainColumnEnd(o); }),
            Lines({"<!--// maincol--></div>", ""}));
  EXPECT_EQ(Written(SideNavi),
            Lines({"<div id=\"subnav\"><a href=\"" + a +
                       "/expectation\"><img src=\"../images/links_expectation.png\" width=\"200\" height=\"50\" "
                       "alt=\"競馬予想\">",
                   "<div id=\"subnavTitle\"></div>", "    <ul>",
                   "        <li><a href=\"" + a + "/expectation/charge.html\">競馬予想(有料版)</a></li>",
                   "        <li><a href=\"" + a + "/expectation/free.html\">競馬予想(一部無料版)</a></li>",
                   "        <li><a href=\"" + a + "/expectation/database.html\">競馬予想(過去分)</a></li>",
                   "        <li><a href=\"" + a + "/expectation/hitlist.html\">的中情報</a></li>", "    </ul>",
                   "</div><!--// subnav-->", ""}));
  const std::string script = "https://ads.example.com/show_ads.js";
  // Both ad blocks expect the same script address; only their slot and size lines differ.
  EXPECT_EQ(Written(SideAdBlock),
            Lines({"<div id=\"submenu_ad1\">", "    <script type=\"Text/javascript\"><!--",
                   "    ad_client_id = \"pub-5120473628810354\";", "    /* 160x600, 作成済み 09/12/11 */",
                   "    ad_slot_id = \"2150396427\";", "    ad_width = 160;", "    ad_height = 600;",
                   "    //-->", "    </script>", "    <script type=\"text/javascript\"", "    src=\"" + script + "\">",
                   "    </script>", "</div><!--// submenu_ad1-->"}));
  EXPECT_EQ(Written(MainAdBlock),
            Lines({"<div id=\"mainad\">", "<script type=\"text/javascript\"><!--",
                   "ad_client_id = \"pub-5120473628810354\";", "/* 728x90, 作成済み 09/12/20 */",
                   "ad_slot_id = \"3401952768\";", "ad_width = 728;", "ad_height = 90;", "//-->",
                   "</script>", "<script type=\"text/javascript\"", "src=\"" + script + "\">", "</script>",
                   "</div><!--// mainad-->", ""}));
  EXPECT_EQ(Written([](LineWriter& o, const WebPageContext&) { ContainerEnd(o); }),
            Lines({"        </div><!--// container-->", "    </div><!--// container_bk-->", ""}));
  // The footer links and the mail address come from the site settings' defaults.
  EXPECT_EQ(Written(SiteFooter),
            Lines({"    <div id=\"footer_bk\">", "        <div id=\"footer\">",
                   "            <p class=\"b copyright\">┃<a href=\"" + a + "/info/kiyaku.html\">運営者・規約</a>┃<a href=\"" +
                       a + "/info/link.html\">リンク</a>┃<a href=\"" + a +
                       "/info/links.html\">相互リンク</a>┃<a href=\"mailto:info@example.com\">お問い合わせ</a>┃<br />",
                   "            <br />Copyright (C) example.com All Rights Reserved.</p>",
                   "        </div><!--// footer-->", "    </div><!--// footer_bk-->", "", "</div><!--// wraptop-->",
                   ""}));
  // The tracking id in the script is the settings default checked in DefaultsAndFile.
  EXPECT_EQ(Written(TrackingScript),
            Lines({"<!-- page-view tracking -->", "<script type=\"text/javascript\">",
                   "var gaJsHost = ((\"https:\" == document.location.protocol) ? \"https://ssl.\" : \"https://www.\");",
                   "document.write(unescape(\"%3Cscript src='\" + gaJsHost + "
                   "\"tracking.example.com/ga.js' type='text/javascript'%3E%3C/script%3E\"));",
                   "</script>", "<script type=\"text/javascript\">", "try {",
                   "var pageTracker = _gat._getTracker(\"UA-47519260-1\");", "pageTracker._trackPageview();",
                   "} catch(err) {}</script>", "<!-- page-view tracking -->", ""}));
  EXPECT_EQ(Written([](LineWriter& o, const WebPageContext&) { HtmlDocEnd(o); }), Lines({"</body>", "</html>"}));
}

// The name's places stay empty; the file names take the racecourse code.
TEST_F(PageFrame, MissingRacecourseLeavesItsPlacesEmpty) {
  // Racecourse code 08 has no row in the fixture's code table, which holds only 06 and 09.
  testing::SetWebRace(state, "2024010608050805", 3);
  race = ComputeWebRaceValues(state.CurrentRaceId(), state.codeTable);
  // The name is empty, so the separators stay side by side and the meeting reads 5回8日.
  EXPECT_EQ(Written(RaceTitleLine), Lines({"<title>無料競馬予想｜｜5回8日｜5R</title>"}));
  // The file names use the code 08 where the course word would go.
  EXPECT_NE(Written(RaceLinkTable).find("/expectation/20240106_08_r1.html\""), std::string::npos);
}

// The settings as a run reads them.
WebSiteSettings Loaded(const std::filesystem::path& folder) {
  // ReadDeclared reads the input that WebSiteSettings declares from folder, and FromRead turns
  // that result into settings.
  return WebSiteSettings::FromRead(ReadDeclared(WebSiteSettings::Input(), folder));
}

TEST(WebSiteSettings, DefaultsAndFile) {
  testing::TempDir dir;
  // An empty folder with no WEBSITE.ini gives the defaults.
  const WebSiteSettings defaults = Loaded(dir.path());
  EXPECT_EQ(defaults.siteAddress, "https://www.example.com");
  EXPECT_EQ(defaults.trackingId, "UA-47519260-1");
  {
    LineWriter out(dir / "WEBSITE.ini", LineWriter::Mode::Truncate);
    // Spaces around the equals sign are allowed, and the value is taken without them.
    out.WriteLine("site_address = https://keiba.example.org");
    out.WriteLine("rights_notice=(C) " + J("競馬") + " site");
    // Neither a line without an equals sign nor an unknown key makes the read partial:
    // read.whole() still holds below.
    out.WriteLine("no equals sign");
    out.WriteLine("unknown=1");
  }
  const WebSiteSettings s = Loaded(dir.path());
  EXPECT_EQ(s.siteAddress, "https://keiba.example.org");
  EXPECT_EQ(s.rightsNotice, "(C) " + J("競馬") + " site");
  // contactMail is not in the file, so it keeps its default while the two keys given change.
  EXPECT_EQ(s.contactMail, "info@example.com");
  EXPECT_TRUE(s.read.whole());
}

// The settings are read as the other settings files are: a file there that
// is not read whole gives the defaults, with what is wrong with it.
TEST(WebSiteSettings, AFileNotReadWholeGivesTheDefaultsAndSaysWhy) {
  const std::string line = "site_address=https://keiba.example.org";
  std::string utf16 = "\xff\xfe";
  // The FF FE mark followed by each ASCII byte and a zero byte gives the line in little-endian
  // UTF-16.
  for (const char c : line + "\r\n") utf16 += std::string{c, '\0'};
  const struct {
    const char* what;
    std::string bytes;  // "": a folder in the file's place
    std::string reason;
  } cases[] = {
      {"last line without its end", line, "最後の行に行末がありません"},
      // A text of another form is named as what it is.
      {"UTF-16", utf16, "UTF-16のテキストです"},
      {"packed", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10), "gzipで圧縮されたファイルです"},
      {"a folder", "", "フォルダです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    // The folder case makes WEBSITE.ini a directory with a child inside, so the name exists but is
    // no file.
    if (c.bytes.empty()) {
      std::filesystem::create_directories(dir / "WEBSITE.ini" / "inside");
    } else {
      // ASSERT ends this case if the bytes can't be written, since the checks would then test a
      // missing file.
      ASSERT_TRUE(WriteFileBytes(dir / "WEBSITE.ini", c.bytes));
    }
    const WebSiteSettings s = Loaded(dir.path());
    EXPECT_EQ(s.read.Reason(), c.reason);
    // Even the first case, whose single line is complete apart from its end, falls back to the
    // default address.
    EXPECT_EQ(s.siteAddress, "https://www.example.com");
  }
}

}  // namespace
}  // namespace konshu
