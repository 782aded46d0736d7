#include "platform/linux/DesktopBrowserOpener.h"

#include "platform/linux/QtText.h"

#include <QDesktopServices>
#include <QUrl>

namespace tally {

bool DesktopBrowserOpener::openUrl(const std::string& url) {
    const QUrl address = QUrl::fromUserInput(toQString(url));
    return address.isValid() && QDesktopServices::openUrl(address);
}

} // namespace tally
