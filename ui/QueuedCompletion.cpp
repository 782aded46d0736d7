#include "ui/QueuedCompletion.h"

#include <QMetaObject>

namespace tally {

QueuedCompletion::QueuedCompletion() = default;

void QueuedCompletion::post(std::function<void()> call) {
    QMetaObject::invokeMethod(&receiver_, std::move(call), Qt::QueuedConnection);
}

} // namespace tally
