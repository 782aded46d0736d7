#pragma once

#include "platform/PrintedPage.h"

#include <string>

namespace tally::ReportPageLayout {

// The printed reports' common page: fonts and the rows of a table, in
// device pixels of a page of about 600 dots per inch.
inline const PageFont kFooterFont{};
inline const PageFont kHeadingFont{"Arial", 8, true};
inline const PageFont kRowFont{"Arial", 8, false};

inline constexpr int kLeft = 100;
inline constexpr int kRightTextInset = 420;
inline constexpr int kColumnHeadY = 480;
inline constexpr int kFirstRowY = 580;
inline constexpr int kRowHeight = 70;

// The frame every report shares: the site's name in the footer, double rules
// above the footer and below the top margin, and the heading.
inline void addFrame(PrintedPage& page, const std::string& siteName, const std::string& heading,
                     int width, int height) {
    page.texts.push_back({width - kRightTextInset, height - 178, siteName, kFooterFont});
    for (const int y : {height - 181, height - 185, 181, 185})
        page.lines.push_back({kLeft, y, width, y});
    page.texts.push_back({120, 201, heading, kHeadingFont});
}

} // namespace tally::ReportPageLayout
