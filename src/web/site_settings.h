#pragma once
// The web site's settings, WEBSITE.ini in the application folder: one
// "name=value" line each (CP932). A missing file or name gives the default;
// the program never writes the file. Values are written into the pages as
// given.
#include <filesystem>
#include <string>
#include <string_view>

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

  static WebSiteSettings Load(const std::filesystem::path& appFolder);
};

}  // namespace konshu
