/*
 * Derives the start and end texts of a fetch. The default window starts daysBack(box) days before
 * now and ends at the day bound of tomorrow. ComputeFetchWindow replaces only the start, using the
 * garden's latest stored intime, so a store that already holds messages asks only for what came
 * after them.
 */
#include "core/messaging/fetch_window.h"

#include "core/messaging/message_time.h"
#include "db/db_connection.h"
#include "db/schema.h"
#include "net/error_log.h"

#include <sqlite3.h>

namespace messaging {

namespace {
constexpr qint64 kSecondsPerDay = 86400;
}

FetchWindow DefaultFetchWindow(MailBox box, const QDateTime& now)
{
    // For the inbox, the start is 150 × 86400 seconds before now. The end is DayBoundText of
    // tomorrow's date.
    return {MessageTimeText(now.addSecs(-daysBack(box) * kSecondsPerDay)),
            DayBoundText(now.addSecs(kSecondsPerDay).date())};
}

FetchWindow ComputeFetchWindow(const QString& programDirectory, int gardenId, MailBox box, const QDateTime& now)
{
    FetchWindow window = DefaultFetchWindow(box, now);
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        CDbQuery latest =
            connection.runQuery(QStringLiteral("select max(intime) as intime from MsgInfo where GardenId=?"), {gardenId});
        // max() returns one row even for an empty table, with NULL in it, so the type check is
        // what keeps the default.
        if (!latest.atEnd() && latest.columnType(0) != SQLITE_NULL)
            window.start = latest.textColumn(QStringLiteral("intime"));
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        // the default window still fetches; duplicates are skipped when stored
    }
    return window;
}

}  // namespace messaging
