#pragma once
// A point inside the store's transaction, after each row of a reply is read, where a test build
// can stop the program: crash tests kill it there instead of guessing the moment from timing.
// Nothing runs there unless a hook is installed.
#include <QString>

namespace messaging {

using StoreRowHook = void (*)(const QString& programDirectory);

// Installed once at start, before any store runs.
void setStoreRowHook(StoreRowHook hook);
void runStoreRowHook(const QString& programDirectory);

}  // namespace messaging
