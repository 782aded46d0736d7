/*
 * Builds the readable e-mail text. statusTable lines up the device, address and disk columns by
 * code point count and leaves the ping column ragged. statusSubject lists failed pings and low
 * disks, up to six items. fromEmail joins these with any behind lines into a subject and a body.
 * fillTemplate stands apart: it replaces known {name} placeholders in one left-to-right pass, and
 * inserted values are not scanned again.
 */
#include "gateway/StatusMessage.h"

#include "gateway/Utf8Text.h"

#include <algorithm>
#include <array>

namespace tally::gateway {
namespace {

// Items beyond this count are summed up as "and N more".
constexpr std::size_t kSubjectItems = 6;
constexpr const char* kPrefix = "Tally Lamp: ";

// Width is counted in code points, not bytes, so a multibyte name pads as wide as it shows. Text
// already wider gets no padding, because the min keeps the unsigned subtraction from going below
// zero.
std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width - std::min(width, codePointCount(text)), ' ');
}

std::string tableLine(const std::array<std::string, 4>& cells,
                      const std::array<std::size_t, 4>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += i + 1 < cells.size() ? padded(cells[i], widths[i]) + "  " : cells[i];
    // Trailing spaces come from padding followed by an empty last cell, for example a row whose
    // ping is empty.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + "\n";
}

} // namespace

std::string statusTable(const std::vector<StatusRow>& rows) {
    const std::array<std::string, 4> heading{"Device", "Address", "Disk", "Ping"};
    std::array<std::size_t, 4> widths{};
    // Columns start as wide as their headings, so an empty list still yields an aligned heading
    // line.
    for (std::size_t i = 0; i < 4; ++i)
        widths[i] = heading[i].size();
    for (const StatusRow& row : rows) {
        widths[0] = std::max(widths[0], codePointCount(row.name));
        widths[1] = std::max(widths[1], codePointCount(row.host));
        widths[2] = std::max(widths[2], codePointCount(row.disk));
    }
    std::string table = tableLine(heading, widths);
    for (const StatusRow& row : rows)
        table += row.isGap() ? "\n" : tableLine({row.name, row.host, row.disk, row.ping}, widths);
    return table;
}

std::string statusSubject(const std::vector<StatusRow>& rows) {
    std::vector<std::string> items;
    for (const StatusRow& row : rows) {
        // Both tests are exact string comparisons, so one row can add two items.
        if (row.ping == "Failed")
            items.push_back(row.name + " failed");
        if (row.disk == "Disk Low")
            items.push_back(row.name + " low on disk space");
    }
    if (items.empty())
        return std::string(kPrefix) + "all devices OK";
    std::string subject = kPrefix;
    // For example, eight items give the first six joined by "; " and then "; and 2 more".
    for (std::size_t i = 0; i < items.size() && i < kSubjectItems; ++i)
        subject += (i > 0 ? "; " : "") + items[i];
    if (items.size() > kSubjectItems)
        subject += "; and " + std::to_string(items.size() - kSubjectItems) + " more";
    return subject;
}

StatusMessage StatusMessage::fromEmail(const EmailRequest& request) {
    // A test request ignores its rows and behind lines entirely.
    if (request.isTest)
        return {std::string(kPrefix) + "test message",
                std::string(kTestMessage) +
                    "\n\nThis test message came through the notification gateway.\n"};
    std::string body = statusTable(request.rows);
    // A blank line separates the table from the behind lines, and only when there are any.
    if (!request.behindLines.empty())
        body += "\n";
    for (const std::string& line : request.behindLines)
        body += line + "\n";
    return {statusSubject(request.rows), body};
}

std::string fillTemplate(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    std::size_t position = 0;
    while (position < text.size()) {
        const auto open = text.find('{', position);
        if (open == std::string::npos)
            break;
        out.append(text, position, open - position);
        // The first value whose {name} matches at this brace wins, so a later duplicate name is
        // never used.
        const auto match = std::find_if(values.begin(), values.end(), [&](const auto& value) {
            return text.compare(open, value.first.size() + 2, "{" + value.first + "}") == 0;
        });
        // An unmatched brace is copied and scanning resumes just after it, so "{{a}" with a known
        // a gives "{" followed by a's value.
        if (match == values.end()) {
            out += '{';
            position = open + 1;
        } else {
            out += match->second;
            position = open + match->first.size() + 2;
        }
    }
    // Copies the tail after the last placeholder or brace.
    out.append(text, std::min(position, text.size()), std::string::npos);
    return out;
}

} // namespace tally::gateway
