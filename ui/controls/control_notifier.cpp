/*
 * Gives a control its own window handle, through a private MessagePort, and sends WM_NOTIFY
 * records from that handle to the control's owner. The owner is the handle given to setOwner, or
 * else the nearest ancestor that published a port.
 */
#include "ui/controls/control_notifier.h"

#include "platform/message_port.h"
#include "ui/controls/owner_port.h"

ControlNotifier::ControlNotifier(const QWidget* control)
    // The port only gives the control a handle of its own; nobody writes to a control.
    : control_(control), port_(std::make_unique<platform::MessagePort>(nullptr))
{
}

ControlNotifier::~ControlNotifier() = default;

platform::WindowHandle ControlNotifier::handle() const
{
    return port_->handle();
}

platform::WindowHandle ControlNotifier::target() const
{
    // An owner of 0 means none was set, so the search through the widget's ancestors decides.
    return owner_ ? owner_ : ownerMessagePort(control_);
}

platform::LRESULT ControlNotifier::notify(unsigned code, std::uintptr_t first, std::uintptr_t second) const
{
    const platform::WindowHandle owner = target();
    // When there is no one to tell, nothing is sent and the result is 0.
    if (owner == 0)
        return 0;
    // The record lives on the stack and only its address travels in the message. The owner gets
    // the id both in wParam and in the record's header.
    CONTROL_NOTIFY record;
    record.hdr.hwndFrom = handle();
    record.hdr.idFrom = static_cast<std::uintptr_t>(id_);
    record.hdr.code = code;
    record.first = first;
    record.second = second;
    return platform::sendMessage(owner, platform::WM_NOTIFY, static_cast<platform::WPARAM>(id_),
                                 reinterpret_cast<platform::LPARAM>(&record));
}
