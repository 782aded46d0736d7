/*
 * Turns text entries into address blocks and tells whether a peer falls inside any of them. An
 * entry with "/" is read as a subnet, otherwise as one address. The first bad entry makes `from`
 * return nothing and set the error.
 */
#include "gateway/AllowList.h"

namespace tally::gateway {

std::optional<AllowList> AllowList::from(const std::vector<std::string>& entries,
                                         std::string& error) {
    AllowList list;
    for (const std::string& entry : entries) {
        const QString text = QString::fromStdString(entry);
        QPair<QHostAddress, int> block = text.contains(u'/') ? QHostAddress::parseSubnet(text)
                                                             : qMakePair(QHostAddress(text), -1);
        if (block.first.isNull()) {
            error = "not an address or address block: \"" + entry + "\"";
            return std::nullopt;
        }
        // A lone address gets a full-length prefix (32 or 128), so it matches only itself.
        if (block.second < 0)
            block.second = block.first.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
        list.blocks_.append(block);
    }
    return list;
}

bool AllowList::allows(const QHostAddress& peer) const {
    bool isMapped = false;
    const QHostAddress v4(peer.toIPv4Address(&isMapped));
    for (const auto& block : blocks_) {
        if (peer.isInSubnet(block))
            return true;
        if (isMapped && v4.isInSubnet(block))
            return true;
    }
    return false;
}

} // namespace tally::gateway
