/*
 * Converts between stored bytes and QString through the locale's 8-bit encoding.
 */
#include "platform/linux/QtText.h"

namespace tally {

QString toQString(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toStdString(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string keptOrEdited(const std::string& stored, const QString& shown) {
    // Stored bytes come back unchanged while the field shows exactly what they convert to.
    return shown == toQString(stored) ? stored : toStdString(shown);
}

} // namespace tally
