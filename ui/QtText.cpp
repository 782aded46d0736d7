/*
 * Converts between std::string and QString as Latin-1, so each byte is one character and each
 * character one byte.
 */
#include "ui/QtText.h"

namespace tally {

QString toQString(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStdString(const QString& text) {
    const QByteArray latin1 = text.toLatin1();
    return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

} // namespace tally
