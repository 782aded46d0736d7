// The module tallylamp-print.so: Qt Print Support, mapped only once a report
// is printed.
#include "platform/linux/QtReportPrinter.h"

extern "C" __attribute__((visibility("default"))) tally::ReportPrinter*
tallylamp_make_report_printer() {
    return new tally::QtReportPrinter();
}

// Always the PDF file named: the availability report of the command line.
extern "C" __attribute__((visibility("default"))) tally::ReportPrinter*
tallylamp_make_pdf_printer() {
    return new tally::QtReportPrinter(tally::QtReportPrinter::Target::PdfOnly);
}
