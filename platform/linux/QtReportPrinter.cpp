#include "platform/linux/QtReportPrinter.h"

#include "platform/linux/QtText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tally {

namespace {

// "name.pdf", or "name 2.pdf", "name 3.pdf", ... when that is taken, so an
// earlier report is never overwritten.
std::string unusedPath(const std::string& wanted) {
    const std::filesystem::path path(wanted);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return wanted;
    const std::filesystem::path stem = path.parent_path() / path.stem();
    for (int number = 2;; ++number) {
        // Appended piece by piece: GCC 12 misreads a prepending " " + text
        // as overlapping copies (-Wrestrict) at -O3.
        std::filesystem::path candidate = stem;
        candidate += " ";
        candidate += std::to_string(number);
        candidate += path.extension();
        if (!std::filesystem::exists(candidate, error))
            return candidate.string();
    }
}

QFont fontFor(const PageFont& font, const QFont& defaultFont) {
    if (font.family.empty())
        return defaultFont;
    return QFont(toQString(font.family), font.pointSize, font.bold ? QFont::Bold : QFont::Normal);
}

void drawPage(QPainter& painter, QPrinter& printer, const PrintedPage& page) {
    const QFont defaultFont = painter.font();
    for (const PageLine& line : page.lines)
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    for (const PageText& text : page.texts) {
        const QFont font = fontFor(text.font, defaultFont);
        painter.setFont(font);
        const QString value = toQString(text.text);
        const QFontMetrics metrics(font, &printer);
        // A text placed too near the right edge (the time stamp and the
        // footer at 600 dpi) is moved left so it ends at the edge instead of
        // being cut off.
        const int x =
            std::max(0, std::min(text.x, printer.width() - metrics.horizontalAdvance(value)));
        // The page gives the top of the text cell; Qt draws on the baseline.
        painter.drawText(x, text.y + metrics.ascent(), value);
    }
}

} // namespace

ReportPrinter::Outcome QtReportPrinter::print(const std::string& jobTitle, const Layout& layout,
                                              const std::string& pdfPath) {
    const QPrinterInfo installed = QPrinterInfo::defaultPrinter();
    const bool onPrinter = target_ == Target::DefaultPrinter && !installed.isNull();

    QPrinter printer(QPrinter::ScreenResolution);
    Outcome outcome;
    if (onPrinter) {
        printer.setPrinterName(installed.printerName());
        outcome = {Destination::Printer, toStdString(installed.printerName())};
    } else {
        const std::string path = unusedPath(pdfPath);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(toQString(path));
        outcome = {Destination::PdfFile, path};
    }
    printer.setResolution(kResolutionDpi);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(toQString(jobTitle));

    QPainter painter;
    if (!painter.begin(&printer))
        return {Destination::NotPrinted, "the print job could not be started"};
    drawPage(painter, printer, layout(printer.width(), printer.height()));
    if (!painter.end())
        return {Destination::NotPrinted, "the print job could not be finished"};
    return outcome;
}

} // namespace tally
