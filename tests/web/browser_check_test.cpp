// The pages as a browser reads them: converted to UTF-8 .html files, checked
// by tidy for errors and loaded by headless Chromium (scripts off, every host
// unresolvable, a temporary profile), whose DOM must hold the page's parts;
// the tracking and advertising scripts stay unrun, so the DOM holds none of
// what they would write.
// Skipped where tidy or Chromium is not installed (scripts/install-deps.sh
// installs both). A browser escapes again what it reads back, so the
// escapes are checked on the pages' own bytes too.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "common/codec.h"
#include "common/recordfile.h"
#include "support/run_program.h"
#include "support/tempdir.h"
#include "web/web_fixture.h"
#include "web/web_writers.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string text;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return text;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) text.append(buffer.data(), n);
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

// The text between the first `open` and the `close` after it.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const size_t end = text.find(close, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class BrowserCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir / "miroz_tandel_yosou");
    fs::create_directory(dir / "miroz_tandel_wp");
    for (int no = 1; no <= 12; ++no) {
      testing::SetWebRace(state, std::string("20240106060508") + (no < 10 ? "0" : "") + std::to_string(no), kHorses);
      state.HorseName[2] = testing::J("<&アンドメイ>");
      WriteRacePage(state, dir.path());
      WriteDayBlocks(state, dir.path());
      WriteDayPrintPage(state, dir.path());
    }
    FinishDayPrintPages(state, dir.path());
    state.startedFiles.Commit();
  }
  static bool BrowserMissing() { return !Installed("tidy") || !Installed("chromium"); }
  // The page as written, converted to UTF-8.
  std::string Page(const std::string& relative) { return Cp932ToUtf8(ReadFileBytes(dir / relative).value_or("")); }
  // The page converted to UTF-8 as `name`.html in the temporary folder.
  fs::path Html(const std::string& relative, const std::string& name) {
    const fs::path html = dir / (name + ".html");
    std::ofstream(html, std::ios::binary) << Page(relative);
    return html;
  }
  void ExpectNoTidyErrors(const fs::path& html) {
    const std::string report = Output("tidy -q -e " + testing::ShellQuoted(html.string()) + " 2>&1");
    EXPECT_EQ(Count(report, "Error:"), 0u) << report;
  }
  // Page scripts are turned off in the temporary profile's preferences (the
  // switch --blink-settings=scriptEnabled=false also stops --dump-dom).
  std::string Dom(const fs::path& html) {
    const fs::path profile = dir / "profile";
    fs::create_directories(profile / "Default");
    std::ofstream(profile / "Default" / "Preferences")
        << R"({"profile":{"default_content_setting_values":{"javascript":2}}})";
    return Output("timeout 60 chromium --headless --no-sandbox --disable-gpu "
                  "--host-resolver-rules=\"MAP * ~NOTFOUND\" --user-data-dir=" +
                  testing::ShellQuoted(profile.string()) + " --dump-dom " +
                  testing::ShellQuoted("file://" + html.string()) + " 2>/dev/null");
  }

  static constexpr int kHorses = 16;
  testing::TempDir dir;
  PredictionsState state;
};

// The race page, the print page and the day's block text for the site's editor.
TEST_F(BrowserCheck, HorseNamesAreEscapedInThePagesOwnBytes) {
  for (const char* relative : {"miroz_tandel_yosou/20240106_nakayama_r1.txt",
                               "miroz_tandel_wp/20240106_nakayama_pdf.txt", "miroz_tandel_wp/20240106-nakayama.txt"}) {
    SCOPED_TRACE(relative);
    const std::string page = Page(relative);
    EXPECT_NE(page.find("&lt;&amp;アンドメイ&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<&アンドメイ>"), std::string::npos);
  }
}

TEST_F(BrowserCheck, RacePage) {
  if (BrowserMissing()) GTEST_SKIP() << "tidy or chromium is not installed";
  const fs::path html = Html("miroz_tandel_yosou/20240106_nakayama_r1.txt", "race");
  ExpectNoTidyErrors(html);
  const std::string dom = Dom(html);
  ASSERT_FALSE(dom.empty());
  EXPECT_NE(dom.find("<title>無料競馬予想｜中山｜5回中山8日｜1R</title>"), std::string::npos);
  EXPECT_EQ(Count(dom, "<table class=\"raceList\">"), 2u);
  const std::string links = Between(dom, "<table class=\"raceList\">", "</table>");
  EXPECT_EQ(Count(links, "<td "), 12u);
  EXPECT_EQ(Count(dom, "bgnabygreen"), 2u);  // race 1 in both tables
  EXPECT_EQ(Count(Between(dom, "<table class=\"yosouList\">", "</table>"), "<tr>"), 3u);
  const std::string card = Between(dom, "<table class=\"raceDetail\">", "</table>");
  EXPECT_EQ(Count(card, "<tr>"), 1u + kHorses);
  EXPECT_EQ(Count(card, "<th"), 8u);
  EXPECT_EQ(Count(card, "<td"), 8u * kHorses);
  EXPECT_NE(card.find("&lt;&amp;アンドメイ&gt;"), std::string::npos);
  EXPECT_EQ(Count(dom, "<div id=\"footer\">"), 1u);
  EXPECT_EQ(Count(dom, "/ga.js\""), 0u);  // the tracking loader wrote no script element
}

TEST_F(BrowserCheck, PrintPage) {
  if (BrowserMissing()) GTEST_SKIP() << "tidy or chromium is not installed";
  const fs::path html = Html("miroz_tandel_wp/20240106_nakayama_pdf.txt", "print");
  ExpectNoTidyErrors(html);
  const std::string dom = Dom(html);
  ASSERT_FALSE(dom.empty());
  EXPECT_EQ(Count(dom, "<table class=\"raceList\">"), 12u);
  EXPECT_EQ(Count(dom, "<table class=\"yosouList\">"), 12u);
  EXPECT_EQ(Count(dom, "<table class=\"raceDetail\">"), 12u);
  EXPECT_EQ(Count(dom, "<div id=\"footer\">"), 1u);
}

}  // namespace
}  // namespace konshu
