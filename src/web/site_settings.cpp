/*
 * Turns the lines of WEBSITE.ini into a WebSiteSettings. Each "name=value" line whose trimmed name
 * matches a row of the name table sets that member through a pointer to member, and every other
 * line is passed over. FromRead keeps the defaults, carrying the failed read result, when the step
 * did not read the file whole.
 */
#include "web/site_settings.h"

#include <utility>

#include "common/textlines.h"

namespace konshu {

namespace {

// Strips only spaces and tabs from both ends: "  ad_slot_side\t" gives "ad_slot_side", and a text
// of blanks alone gives an empty string.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The settings of a file read whole as `lines`.
WebSiteSettings FromLines(const std::vector<std::string>& lines) {
  WebSiteSettings s;
  s.read = {};
  // A new setting needs a member with its default and a row here; names match exactly, case
  // included.
  const std::pair<std::string_view, std::string WebSiteSettings::*> kNames[] = {
      {"site_address", &WebSiteSettings::siteAddress},
      {"contact_mail", &WebSiteSettings::contactMail},
      {"notice_class", &WebSiteSettings::noticeClass},
      {"rights_notice", &WebSiteSettings::rightsNotice},
      {"ad_client", &WebSiteSettings::adClient},
      {"ad_slot_side", &WebSiteSettings::adSlotSide},
      {"ad_slot_main", &WebSiteSettings::adSlotMain},
      {"tracking_id", &WebSiteSettings::trackingId},
      {"ad_client_name", &WebSiteSettings::adClientName},
      {"ad_slot_name", &WebSiteSettings::adSlotName},
      {"ad_width_name", &WebSiteSettings::adWidthName},
      {"ad_height_name", &WebSiteSettings::adHeightName},
      {"ad_script", &WebSiteSettings::adScript},
      {"tracking_comment", &WebSiteSettings::trackingComment},
      {"tracking_secure_prefix", &WebSiteSettings::trackingSecurePrefix},
      {"tracking_plain_prefix", &WebSiteSettings::trackingPlainPrefix},
      {"tracking_host", &WebSiteSettings::trackingHost},
  };
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Trim(std::string_view(line).substr(0, eq));
    for (const auto& [key, member] : kNames)
      if (name == key) s.*member = Trim(std::string_view(line).substr(eq + 1));
  }
  return s;
}

}  // namespace

StepInput WebSiteSettings::Input() { return StepInput::Lines(std::string(kFileName), InputNeed::kOptional); }

WebSiteSettings WebSiteSettings::FromRead(const DeclaredRead& read) {
  if (!read.read) {
    WebSiteSettings s;
    s.read = read.read;
    return s;
  }
  return FromLines(SplitLines(read.bytes));
}

}  // namespace konshu
