#pragma once
// Process-wide locks. Where two are taken the order is SyncLock, then MessageStoreLock.
#include "net/error_log.h"  // LogLock

#include <mutex>

namespace session {

std::mutex& MessageStoreLock();
std::mutex& SyncLock();

}  // namespace session
