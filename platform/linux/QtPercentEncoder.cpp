/*
 * Percent-encodes raw bytes with QByteArray::toPercentEncoding, leaving unreserved characters and
 * those in keptAsIs unchanged, and copies the result back byte for byte.
 */
#include "platform/linux/QtPercentEncoder.h"

#include <QByteArray>

namespace tally {

std::string QtPercentEncoder::encoded(std::string_view bytes, std::string_view keptAsIs) const {
    const QByteArray kept(keptAsIs.data(), static_cast<qsizetype>(keptAsIs.size()));
    const QByteArray escaped =
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding(kept);
    return std::string(escaped.constData(), static_cast<std::size_t>(escaped.size()));
}

} // namespace tally
