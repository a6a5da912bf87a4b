#pragma once
// Who a control is (its handle and dialog id) and whom it tells (its owner window); the
// controls that notify their owner inherit it.
#include "ui/controls/control_notify.h"

#include <memory>

class QWidget;
namespace platform {
class MessagePort;
}

class ControlNotifier {
public:
    explicit ControlNotifier(const QWidget* control);
    ~ControlNotifier();
    ControlNotifier(const ControlNotifier&) = delete;
    ControlNotifier& operator=(const ControlNotifier&) = delete;

    platform::WindowHandle handle() const;
    // Without an owner the control reports to the nearest ancestor that published a port.
    void setOwner(platform::WindowHandle owner) { owner_ = owner; }
    platform::WindowHandle owner() const { return owner_; }
    void setControlId(int id) { id_ = id; }
    int controlId() const { return id_; }

    // The owner given with setOwner, else the nearest ancestor window that published a port.
    platform::WindowHandle target() const;
protected:
    // Sends WM_NOTIFY to the owner and waits for it; the record lives only during the call.
    platform::LRESULT notify(unsigned code, std::uintptr_t first, std::uintptr_t second) const;

private:
    const QWidget* control_;
    std::unique_ptr<platform::MessagePort> port_;
    platform::WindowHandle owner_ = 0;
    int id_ = 0;
};
