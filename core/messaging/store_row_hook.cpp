/*
 * Keeps the one installed hook in an atomic pointer, so store threads can read it while it is set.
 */
#include "core/messaging/store_row_hook.h"

#include <atomic>

namespace messaging {
namespace {
std::atomic<StoreRowHook> installed{nullptr};
}

void setStoreRowHook(StoreRowHook hook)
{
    installed.store(hook);
}

void runStoreRowHook(const QString& programDirectory)
{
    if (const StoreRowHook hook = installed.load(std::memory_order_relaxed))
        hook(programDirectory);
}

}  // namespace messaging
