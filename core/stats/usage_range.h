#pragma once
// The date range of a statistics fetch as the service takes it: "2024-05-01T00:00:00". The end
// is the day after the last day shown, so that the whole last day counts.
#include <QDate>
#include <QString>

namespace stats {

struct UsageRange {
    QString start;
    QString end;
};

QString UsageDateText(const QDate& day);

// From the first to the last day shown, both included.
UsageRange UsageRangeOf(const QDate& firstDay, const QDate& lastDay);

// The range the page starts with: the 30 days (2,592,000 s) up to now.
UsageRange DefaultUsageRange(const QDateTime& now);
QDate DefaultFirstDay(const QDateTime& now);

}  // namespace stats
