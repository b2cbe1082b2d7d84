#pragma once
// The web site's settings, WEBSITE.ini in the application folder: one
// "name=value" line each (CP932), every line ended, as the other settings
// files are read. A missing file or name gives the default; a file there
// that is not read whole (a folder, a last line without its line end, as a
// file in another encoding or packed shows) gives the defaults too, and
// the run that reads it names it before it writes anything. The program
// never writes the file. Values are written into the pages as given.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/fileresult.h"
#include "common/step_inputs.h"

namespace konshu {

struct WebSiteSettings {
  static constexpr std::string_view kFileName = "WEBSITE.ini";

  std::string siteAddress = "https://www.example.com";
  std::string contactMail = "info@example.com";
  std::string noticeClass = "copyright";
  std::string rightsNotice = "Copyright (C) example.com All Rights Reserved.";
  std::string adClient = "pub-5120473628810354";
  std::string adSlotSide = "2150396427";
  std::string adSlotMain = "3401952768";
  std::string trackingId = "UA-47519260-1";
  std::string adClientName = "ad_client_id";
  std::string adSlotName = "ad_slot_id";
  std::string adWidthName = "ad_width";
  std::string adHeightName = "ad_height";
  std::string adScript = "https://ads.example.com/show_ads.js";
  std::string trackingComment = "<!-- page-view tracking -->";
  std::string trackingSecurePrefix = "https://ssl.";
  std::string trackingPlainPrefix = "https://www.";
  std::string trackingHost = "tracking.example.com";

  // How the file was read.
  ReadResult read = ReadResult::Absent();

  // The row a run reads the file by: lines, and it may be absent.
  static StepInput Input();
  // The settings from the file as a step read it (its defaults unless it
  // was read whole).
  static WebSiteSettings FromRead(const DeclaredRead& read);
};

}  // namespace konshu
