#pragma once
// How the listing commands write a message row: one JSON object, or tab-separated fields.
#include "core/messaging/message_list.h"

#include <QJsonObject>
#include <QString>

namespace cli {

QJsonObject messageRowObject(const messaging::MessageRow& row);

// Tabs and line breaks inside a field would break the row apart.
QString tabField(QString text);

}  // namespace cli
