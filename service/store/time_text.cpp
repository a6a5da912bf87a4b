/*
 * Converts between QDateTime and the stored time text, and turns stored text into the reply form,
 * which has a blank in place of the T.
 */
#include "service/store/time_text.h"

namespace service {

QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString replyTimeText(const QString& storedTime)
{
    QString text = storedTime;
    return text.replace(u'T', u' ');
}

std::optional<QDateTime> parseTimeText(const QString& text)
{
    QString normal = text.trimmed();
    // Turning a blank into T lets one format parse both spellings. When that fails, a bare date is
    // tried and taken at its start of day.
    normal.replace(u' ', u'T');
    QDateTime time = QDateTime::fromString(normal, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!time.isValid()) {
        const QDate date = QDate::fromString(normal, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            time = date.startOfDay();
    }
    if (!time.isValid())
        return std::nullopt;
    return time;
}

}  // namespace service
