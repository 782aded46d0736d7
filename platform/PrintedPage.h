#pragma once

#include <string>
#include <vector>

namespace tally {

// A font for printed text; an empty family is the printer's default font.
struct PageFont {
    std::string family;
    int pointSize = 0;
    bool bold = false;

    friend bool operator==(const PageFont&, const PageFont&) = default;
};

// Text whose cell's top left corner is at (x, y), in device pixels from the
// page's top left corner. Texts are 8-bit (Latin-1).
struct PageText {
    int x = 0;
    int y = 0;
    std::string text;
    PageFont font;

    friend bool operator==(const PageText&, const PageText&) = default;
};

struct PageLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    friend bool operator==(const PageLine&, const PageLine&) = default;
};

// One printed page as data: what to draw and where.
struct PrintedPage {
    std::vector<PageLine> lines;
    std::vector<PageText> texts;
};

} // namespace tally
