#include "gateway/PercentCoding.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace tally::gateway {
namespace {

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string textOf(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The library's decoder passes a broken escape ("%zz", a "%" at the end) on
// as it stands; a request that carries one is refused instead.
bool escapesAreWhole(const std::string& text) {
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        if (at + 2 >= text.size() || !isHexDigit(text[at + 1]) || !isHexDigit(text[at + 2]))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> percentDecode(const std::string& text) {
    if (!escapesAreWhole(text))
        return std::nullopt;
    return textOf(QByteArray::fromPercentEncoding(bytesOf(text)));
}

std::string percentEncode(const std::string& bytes) {
    return textOf(bytesOf(bytes).toPercentEncoding());
}

std::string jsonEscape(const std::string& utf8) {
    // A one-string array written compactly is ["..."]: the inside is the
    // escaped string.
    const QJsonArray array{QString::fromUtf8(bytesOf(utf8))};
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return textOf(json.mid(2, json.size() - 4));
}

} // namespace tally::gateway
