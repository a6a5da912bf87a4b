/*
 * Holds the process-wide settings in a function-local static behind one mutex. Setting replaces
 * the whole value, and the getter returns a copy taken under the lock.
 */
#include "http/connection_settings.h"

#include <mutex>

namespace http {
namespace {

std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

ConnectionSettings& current()
{
    static ConnectionSettings settings;
    return settings;
}

}  // namespace

void setConnectionSettings(ConnectionSettings settings)
{
    std::lock_guard lock(guard());
    current() = std::move(settings);
}

ConnectionSettings connectionSettings()
{
    std::lock_guard lock(guard());
    return current();
}

}  // namespace http
