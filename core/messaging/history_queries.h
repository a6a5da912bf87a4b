#pragma once
// The interaction history's two queries: the count of a class's messages in a date range and
// one page of 20 message-and-receiver rows, oldest first. Every value is bound.
#include "core/messaging/history_fragment.h"
#include "core/messaging/message_time.h"

#include <QList>
#include <QString>

namespace messaging {

struct HistoryPage {
    bool ok = false;  // false: a query failed and the page should stay as it was
    long long count = 0;
    int page = 0;     // clamped
    int pageCount = 0;
    QList<HistoryRow> rows;
};

// Count, clamp the requested page, read its rows. Takes MessageStoreLock.
HistoryPage LoadHistoryPage(const QString& programDirectory, int gardenId, int classId, const DateBounds& bounds,
                            int page);

}  // namespace messaging
