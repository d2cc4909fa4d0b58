#pragma once
// The product's fixed texts, kept in one place so that the title bar, the
// status bar, the print footer and the about box always agree. UTF-8.

namespace QV::product {

inline constexpr const char* Title = "Vexilator 2.0";

// Follows the title directly in the print footer, hence the leading space;
// also the status bar's last panel.
inline constexpr const char* LegalNotice = " \u00A9 2026 Vexilator developers";

// The same notice on the two lines of the about box.
inline constexpr const char* LegalNoticeLine1 = "Copyright \u00A9 2026";
inline constexpr const char* LegalNoticeLine2 = "Vexilator developers";

// The product page, opened by the Web command.
inline constexpr const char* WebAddress = "https://vexilator.example.org/";

// The name of the desktop entry and of the icon in the icon theme.
inline constexpr const char* DesktopId = "org.example.vexilator";

// Resource number of the about box logo.
inline constexpr int LogoPictureId = 201;

} // namespace QV::product
