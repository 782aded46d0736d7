#pragma once

#include "platform/ReportPrinter.h"

namespace tally {

// Prints with Qt Print Support: landscape at 600 dots per inch, so the
// report's device-pixel coordinates keep their proportions. Needs a
// QGuiApplication for fonts.
class QtReportPrinter : public ReportPrinter {
public:
    enum class Target {
        DefaultPrinter, // the default printer, or a PDF when none is installed
        PdfOnly,        // always the PDF
    };
    static constexpr int kResolutionDpi = 600;

    explicit QtReportPrinter(Target target = Target::DefaultPrinter) : target_(target) {}

    Outcome print(const std::string& jobTitle, const Layout& layout,
                  const std::string& pdfPath) override;

private:
    Target target_;
};

} // namespace tally
