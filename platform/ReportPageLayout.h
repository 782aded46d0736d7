#pragma once

#include "platform/PrintedPage.h"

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

} // namespace tally::ReportPageLayout
