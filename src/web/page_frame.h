#pragma once
// The pieces of the web site's pages, each appending its whole lines (CP932,
// CR LF) to an open page file. The race page and the day print page are
// built from them.
#include <string_view>

#include "common/textlines.h"
#include "prediction/state.h"
#include "web/site_settings.h"
#include "web/web_strings.h"

namespace konshu {

// What the pieces print: the race's state, its web texts and race values,
// and the site settings.
struct WebPageContext {
  const PredictionsState& state;
  const WebPageStrings& strings;
  const WebRaceValues& race;
  const WebSiteSettings& site;
};

void HtmlDocStart(LineWriter& out);
void RaceMetaLines(LineWriter& out);
void RaceTitleLine(LineWriter& out, const WebPageContext& c);
void StylesheetLink(LineWriter& out);
void FaviconLink(LineWriter& out);
void HeadEndBodyStart(LineWriter& out);
void SiteHeader(LineWriter& out, const WebPageContext& c, std::string_view firstNaviClass);
void ContainerStart(LineWriter& out);
void BreadcrumbLine(LineWriter& out, const WebPageContext& c);
void MainColumnStart(LineWriter& out, const WebPageContext& c);
void CourseTabs(LineWriter& out, const WebPageContext& c);
void RaceLinkTable(LineWriter& out, const WebPageContext& c);
void RaceInfoPara(LineWriter& out, const WebPageContext& c);
void BetsTable(LineWriter& out, const WebPageContext& c);
void RaceCardTable(LineWriter& out, const WebPageContext& c);
void MainColumnEnd(LineWriter& out);
void SideNavi(LineWriter& out, const WebPageContext& c);
void SideAdBlock(LineWriter& out, const WebPageContext& c);
void MainAdBlock(LineWriter& out, const WebPageContext& c);
void ContainerEnd(LineWriter& out);
void SiteFooter(LineWriter& out, const WebPageContext& c);
void TrackingScript(LineWriter& out, const WebPageContext& c);
void HtmlDocEnd(LineWriter& out);

// The recommended pairs and trios joined by `joiner` ("a-b" pairs, "a-b-c"
// trios), as the bets table and the day blocks print them.
std::string JoinedPairs(const WebPageStrings& s, std::string_view joiner);
std::string JoinedTrios(const WebPageStrings& s, std::string_view joiner);

// Characters 1-2 and 3-4 of a text (empty where the text is short).
std::string TextPart(std::string_view text, size_t pos, size_t len);

}  // namespace konshu
