#pragma once

#include "platform/ReportPrinter.h"
#include "platform/linux/LazyModuleObject.h"

namespace tally {

// The report printer of the module tallylamp-print.so, loaded when the first
// report is printed. Without the module nothing is printed and the outcome
// says why.
class LazyReportPrinter : public ReportPrinter {
public:
    // The module's factories: the default printer (a PDF without one), or
    // always the PDF file.
    static constexpr const char* kPrinterFactory = "tallylamp_make_report_printer";
    static constexpr const char* kPdfOnlyFactory = "tallylamp_make_pdf_printer";

    explicit LazyReportPrinter(
        std::vector<std::string> moduleFolders = ModuleLoader::programModuleFolders(),
        const char* factory = kPrinterFactory);

    Outcome print(const std::string& jobTitle, const Layout& layout,
                  const std::string& pdfPath) override;

private:
    LazyModuleObject<ReportPrinter> printer_;
};

} // namespace tally
