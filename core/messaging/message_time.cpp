/*
 * Formats message times and date-picker bounds as zero-padded text, in the same form that intime
 * holds and the list queries compare against.
 */
#include "core/messaging/message_time.h"

namespace messaging {

namespace {
QString twoDigits(int value)
{
    // Pads to two digits with zeros: 5 becomes "05" and 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dayText(const QDate& day)
{
    return QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') +
           twoDigits(day.day());
}
}  // namespace

QString MessageTimeText(const QDateTime& time)
{
    const QTime t = time.time();
    return dayText(time.date()) + QLatin1Char('T') + twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()) +
           QLatin1Char(':') + twoDigits(t.second());
}

QString DayBoundText(const QDate& day)
{
    return dayText(day) + QLatin1String("T00:00:00");
}

QString ListTimeText(const QString& intime)
{
    // Characters past the 19th are dropped.
    return intime.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

DateBounds PickerBounds(const QDate& begin, const QDate& end)
{
    // The upper bound is the midnight after the end day, so the queries' "intime < upper" takes in
    // the whole end day.
    return {DayBoundText(begin), DayBoundText(end.addDays(1))};
}

}  // namespace messaging
