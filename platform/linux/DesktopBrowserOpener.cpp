#include "platform/linux/DesktopBrowserOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tally {

bool DesktopBrowserOpener::openUrl(const std::string& url) {
    const QUrl address = QUrl::fromUserInput(QString::fromLatin1(url));
    return address.isValid() && QDesktopServices::openUrl(address);
}

} // namespace tally
