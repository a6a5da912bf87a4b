/*
 * Each lock is a function-local static, built on first call and shared by the whole process.
 */
#include "session/locks.h"

namespace session {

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

}  // namespace session
