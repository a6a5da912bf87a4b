/*
 * Turns a stored message row into what the listing commands print: a JSON object that carries the
 * list's time text instead of the raw time, or single fields flattened to one line for
 * tab-separated rows.
 */
#include "cli/message_rows.h"

#include "core/messaging/message_time.h"

namespace cli {

QJsonObject messageRowObject(const messaging::MessageRow& row)
{
    return {{"msgId", row.msgId},     {"sendId", row.sendId}, {"sendName", row.sendName}, {"rvIds", row.rvIds},
            {"rvNames", row.rvNames}, {"unread", row.unread}, {"att", row.att},           {"httpHost", row.httpHost},
            {"time", messaging::ListTimeText(row.intime)},    {"text", row.text}};
}

QString tabField(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(
        QLatin1Char('\n'), QLatin1Char(' '));
}

}  // namespace cli
