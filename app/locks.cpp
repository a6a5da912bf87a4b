/*
 * Hands out three process-wide mutexes, each created on first call and shared from then on.
 */
#include "app/locks.h"

namespace app {

std::mutex& StatisticsLock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& MessageStoreLock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& SyncLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace app
