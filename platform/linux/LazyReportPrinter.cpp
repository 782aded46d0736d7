/*
 * Forwards printing to the printer made by the chosen factory of tallylamp-print.so, loading the
 * module on the first print and turning a missing module into a not-printed outcome.
 */
#include "platform/linux/LazyReportPrinter.h"

namespace tally {

LazyReportPrinter::LazyReportPrinter(std::vector<std::string> moduleFolders, const char* factory)
    : printer_("tallylamp-print.so", factory, std::move(moduleFolders)) {}

ReportPrinter::Outcome LazyReportPrinter::print(const std::string& jobTitle, const Layout& layout,
                                                const std::string& pdfPath) {
    if (ReportPrinter* printer = printer_.get())
        return printer->print(jobTitle, layout, pdfPath);
    return {Destination::NotPrinted, "printing is not available: " + printer_.error()};
}

} // namespace tally
