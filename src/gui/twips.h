#pragma once
// What the windows share: the UTF-8 texts of the logic as Qt strings, and,
// for those laid out in twips, 15 twips to a pixel.
#include <QString>
#include <string_view>

namespace konshu::gui {

inline constexpr int kTwipsPerPixel = 15;
inline int Px(int twips) { return twips / kTwipsPerPixel; }
inline QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace konshu::gui
