#pragma once
// The time window a fetch asks the service for.
#include "core/messaging/mail_box.h"

#include <QDateTime>
#include <QString>

namespace messaging {

struct FetchWindow {
    QString start;
    QString end;
};

// From daysBack(box) before now to the midnight after today.
FetchWindow DefaultFetchWindow(MailBox box, const QDateTime& now);

// As DefaultFetchWindow, but the start is the latest stored intime of the garden when there is
// one. The caller holds MessageStoreLock. A database that cannot be read leaves the default.
FetchWindow ComputeFetchWindow(const QString& programDirectory, int gardenId, MailBox box, const QDateTime& now);

}  // namespace messaging
