/*
 * Maps handles to message ports in a process-wide registry guarded by one mutex; each port enters
 * it on construction and leaves it on destruction. Handles come from a counter starting at 1, so 0
 * is never issued. postMessage and sendMessage find the port by handle and run its handler in the
 * port's thread. The first only queues the call, while the second waits for the handler's result.
 */
#include "platform/message_port.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

std::mutex registryMutex;
std::unordered_map<WindowHandle, QPointer<MessagePort>>& registry()
{
    static std::unordered_map<WindowHandle, QPointer<MessagePort>> ports;
    return ports;
}
std::atomic<WindowHandle> nextHandle{1};

QPointer<MessagePort> lookup(WindowHandle target)
{
    std::lock_guard lock(registryMutex);
    auto it = registry().find(target);
    // The copy is taken under the lock; callers then use it without holding the mutex.
    return it == registry().end() ? QPointer<MessagePort>() : it->second;
}

}  // namespace

MessagePort::MessagePort(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), handle_(nextHandle++)
{
    std::lock_guard lock(registryMutex);
    registry()[handle_] = this;
}

MessagePort::~MessagePort()
{
    std::lock_guard lock(registryMutex);
    registry().erase(handle_);
}

LRESULT MessagePort::deliver(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // A port built without a handler answers 0.
    return handler_ ? handler_(msg, wParam, lParam) : 0;
}

bool postMessage(WindowHandle target, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(registryMutex);
    auto it = registry().find(target);
    if (it == registry().end() || !it->second)
        return false;
    QPointer<MessagePort> port = it->second;
    // The queued call runs in the port's thread; the port may be gone by then.
    return QMetaObject::invokeMethod(
        port.data(),
        [port, msg, wParam, lParam] {
            // Capturing the QPointer turns a port deleted before the call runs into a skipped
            // message, not a call on a destroyed object.
            if (port)
                port->deliver(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

LRESULT sendMessage(WindowHandle target, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // The lock is released before the blocking call below, so a handler that itself posts or sends
    // does not wait on the registry mutex.
    QPointer<MessagePort> port = lookup(target);
    if (!port)
        return 0;
    // A blocking queued call from the port's own thread would wait on itself, so that case runs
    // the handler directly.
    if (port->thread() == QThread::currentThread())
        return port->deliver(msg, wParam, lParam);
    // Atomic so that the hand-over of the result does not rest on Qt's semaphore alone, which
    // ThreadSanitizer cannot see into.
    std::atomic<LRESULT> result{0};
    QMetaObject::invokeMethod(
        port.data(),
        [port, msg, wParam, lParam, &result] {
            if (port)
                result.store(port->deliver(msg, wParam, lParam), std::memory_order_release);
        },
        Qt::BlockingQueuedConnection);
    // Still 0 when the port vanished before the queued call ran.
    return result.load(std::memory_order_acquire);
}

bool isWindow(WindowHandle target)
{
    return !lookup(target).isNull();
}

QObject* windowObject(WindowHandle target)
{
    QPointer<MessagePort> port = lookup(target);
    // The port's parent, which is null when the port was created without one.
    return port ? port->parent() : nullptr;
}

}  // namespace platform
