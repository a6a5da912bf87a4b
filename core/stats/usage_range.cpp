/*
 * Formats the date strings the service takes and derives the range the page starts with; each end
 * is moved one day on so that the last shown day counts in full.
 */
#include "core/stats/usage_range.h"

#include <QDateTime>

namespace stats {

namespace {
constexpr qint64 kDefaultSpanSeconds = 2592000;

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}
}  // namespace

QString UsageDateText(const QDate& day)
{
    return QStringLiteral("%1-%2-%3T00:00:00").arg(day.year()).arg(twoDigits(day.month()), twoDigits(day.day()));
}

UsageRange UsageRangeOf(const QDate& firstDay, const QDate& lastDay)
{
    // A last day of 31 January gives an end at midnight on 1 February, because addDays crosses
    // month ends.
    return {UsageDateText(firstDay), UsageDateText(lastDay.addDays(1))};
}

QDate DefaultFirstDay(const QDateTime& now)
{
    return now.addSecs(-kDefaultSpanSeconds).date();
}

UsageRange DefaultUsageRange(const QDateTime& now)
{
    return UsageRangeOf(DefaultFirstDay(now), now.date());
}

}  // namespace stats
