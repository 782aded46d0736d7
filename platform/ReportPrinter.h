#pragma once

#include "platform/PrintedPage.h"

#include <functional>
#include <string>

namespace tally {

// Prints one landscape page on the default printer. The page is laid out once
// the printable size is known (width, height in device pixels). With no
// printer installed the page is written as a PDF file instead. A text that
// would run past the right edge is moved left to end at it.
class ReportPrinter {
public:
    enum class Destination { Printer, PdfFile, NotPrinted };

    struct Outcome {
        Destination destination = Destination::NotPrinted;
        std::string where; // printer name, the PDF's path, or why nothing was printed
    };

    using Layout = std::function<PrintedPage(int width, int height)>;

    virtual ~ReportPrinter() = default;

    // pdfPath: where the PDF goes when there is no printer; an existing file
    // there is not overwritten (a number is added to the name instead).
    virtual Outcome print(const std::string& jobTitle, const Layout& layout,
                          const std::string& pdfPath) = 0;
};

} // namespace tally
