#pragma once
#include <QStringList>

namespace cli {

// list inbox|outbox [--dir PATH] [--page N] [--search TEXT] [--begin DATE] [--end DATE]
// [--sort COLUMN] [--asc] [--json]: one page of 25 messages from the local tables, as the list
// pages show it; tab-separated rows (id, unread, attachments, name, time, text) or JSON.
int runList(const QStringList& arguments);

}  // namespace cli
