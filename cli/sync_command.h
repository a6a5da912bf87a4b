#pragma once
#include <QStringList>

namespace cli {

// sync [--dir PATH] [--outbox]: fetches the messages of the inbox's window (150 days back, or
// from the latest stored message; --outbox: 30 days) and stores them as the list pages do.
int runSync(const QStringList& arguments);

}  // namespace cli
