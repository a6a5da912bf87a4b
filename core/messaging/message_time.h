#pragma once
// Message times as the service and the local tables write them: "2024-03-05T08:09:10".
#include <QDate>
#include <QDateTime>
#include <QString>

namespace messaging {

// year "-" month "-" day "T" hour ":" minute ":" second; all but the year two digits.
QString MessageTimeText(const QDateTime& time);
// The day followed by "T00:00:00": a query bound.
QString DayBoundText(const QDate& day);
// A stored intime as lists show it: the first 19 characters, "T" replaced by a blank.
QString ListTimeText(const QString& intime);

// The bounds of a date-picker range: after the begin day's midnight, before the midnight after
// the end day, so the end day is included whole.
struct DateBounds {
    QString lower;
    QString upper;
};
DateBounds PickerBounds(const QDate& begin, const QDate& end);

}  // namespace messaging
