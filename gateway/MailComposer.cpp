#include "gateway/MailComposer.h"

#include "gateway/Utf8Text.h"

#include <algorithm>

#include <QByteArray>

namespace tally::gateway {
namespace {

std::string base64(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .toBase64()
        .toStdString();
}

// SMTP's limit for a line, less "Subject: " and the line end.
constexpr std::size_t kLongestPlainHeader = 998 - 9;

// Text a reader shows as it is: printable ASCII that does not look like an
// encoded word and fits on one header line.
bool isPlainHeaderText(const std::string& text) {
    return text.size() <= kLongestPlainHeader && text.find("=?") == std::string::npos &&
           std::all_of(text.begin(), text.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte >= 0x20 && byte < 0x7F;
           });
}

// Splits UTF-8 text into pieces of at most maxBytes without cutting a
// character in two.
std::vector<std::string> utf8Pieces(const std::string& text, std::size_t maxBytes) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + maxBytes);
        while (end < text.size() && end > start + 1 &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

// The client's quoted-printable encoder keeps CRLF as a line end but
// escapes a bare LF, which would join the lines for the reader.
std::string crlfLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

std::string encodedHeaderWord(const std::string& utf8) {
    const std::string text = singleLine(utf8);
    if (isPlainHeaderText(text))
        return text;
    std::string out;
    for (const std::string& piece : utf8Pieces(text, 45))
        out += (out.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") + base64(piece) + "?=";
    return out;
}

MailMessage composeMail(const std::string& from, const std::vector<std::string>& recipients,
                        const StatusMessage& message, const std::string& date,
                        const std::string& messageId) {
    std::string to;
    for (const std::string& recipient : recipients)
        to += (to.empty() ? "" : ",\r\n ") + recipient;
    return {from,
            recipients,
            {"From: " + singleLine(from), "To: " + to,
             "Subject: " + encodedHeaderWord(message.subject), "Date: " + singleLine(date),
             "Message-ID: <" + singleLine(messageId) + ">", "Auto-Submitted: auto-generated"},
            crlfLines(message.body)};
}

} // namespace tally::gateway
