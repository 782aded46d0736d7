#include "gateway/MailComposer.h"

#include "gateway/Utf8Text.h"

#include <algorithm>

#include <QByteArray>

namespace tally::gateway {
namespace {

constexpr const char* kHex = "0123456789ABCDEF";
// Quoted-printable stays here: Qt has no encoder for it, and libcurl's is
// reached only by building the whole message through its MIME API, which
// writes headers of its own.
constexpr std::size_t kLineLimit = 76;

std::string base64(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .toBase64()
        .toStdString();
}

bool isPlainAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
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

} // namespace

std::string quotedPrintable(const std::string& text) {
    std::string out;
    std::size_t lineLength = 0;
    const auto emit = [&](const std::string& piece) {
        if (lineLength + piece.size() > kLineLimit - 1) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\r\n";
            lineLength = 0;
            continue;
        }
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        const bool literal =
            (byte >= 33 && byte <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        if (literal)
            emit(std::string(1, c));
        else
            emit(std::string{'=', kHex[byte >> 4], kHex[byte & 0x0F]});
    }
    return out;
}

std::string encodedHeaderWord(const std::string& utf8) {
    const std::string text = singleLine(utf8);
    if (isPlainAscii(text))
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
    std::string text;
    text += "From: " + singleLine(from) + "\r\n";
    text += "To: " + to + "\r\n";
    text += "Subject: " + encodedHeaderWord(message.subject) + "\r\n";
    text += "Date: " + singleLine(date) + "\r\n";
    text += "Message-ID: <" + singleLine(messageId) + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n";
    text += "Auto-Submitted: auto-generated\r\n";
    text += "\r\n";
    text += quotedPrintable(message.body);
    return {from, recipients, text};
}

} // namespace tally::gateway
