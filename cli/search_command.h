#pragma once
#include <QStringList>

namespace cli {

// search TEXT [--box inbox|outbox] [--page N] [--dir PATH] [--json]: the stored messages of the
// signed-in account whose text, sender, receivers or attachment names hold every word of TEXT,
// newest first, 25 a page; tab-separated rows (id, box, unread, attachments, name, time, text)
// or JSON. Builds or catches up the search index first.
int runSearch(const QStringList& arguments);

}  // namespace cli
