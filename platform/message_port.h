#pragma once
// A window's mailbox: any thread may post or send to it by handle.
#include "platform/messages.h"

#include <QObject>
#include <functional>

namespace platform {

class MessagePort : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<LRESULT(unsigned msg, WPARAM wParam, LPARAM lParam)>;

    // The port lives in the thread that creates it; messages are handled there.
    explicit MessagePort(Handler handler, QObject* parent = nullptr);
    ~MessagePort() override;

    WindowHandle handle() const { return handle_; }
    LRESULT deliver(unsigned msg, WPARAM wParam, LPARAM lParam);

private:
    Handler handler_;
    WindowHandle handle_;
};

// Queues the message for the port's thread; false when the window no longer exists.
bool postMessage(WindowHandle target, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Delivers the message and waits for the handler's result; from the port's own thread the
// handler runs at once. Returns 0 when the window no longer exists.
LRESULT sendMessage(WindowHandle target, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

bool isWindow(WindowHandle target);

// The object that owns the port (usually the window itself), or null. For the port's own thread.
QObject* windowObject(WindowHandle target);

}  // namespace platform
