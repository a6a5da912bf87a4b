#pragma once
// The service's time text: local time written "yyyy-MM-ddTHH:mm:ss", so that text order is time
// order. Replies write a blank in place of the "T", as the service always has.
#include <QDateTime>
#include <QString>
#include <optional>

namespace service {

QString timeText(const QDateTime& time);
QString replyTimeText(const QString& storedTime);
// Accepts "T" or a blank between date and time, or a date alone (its midnight).
std::optional<QDateTime> parseTimeText(const QString& text);

}  // namespace service
