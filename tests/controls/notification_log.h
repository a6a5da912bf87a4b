#pragma once
// An owner window for control tests: records every WM_NOTIFY it receives, copying the record
// while it is alive, as a real owner must.
#include "platform/message_port.h"
#include "ui/controls/control_notify.h"

#include <functional>
#include <vector>

class NotificationLog {
public:
    struct Entry {
        platform::WPARAM wParam = 0;
        CONTROL_NOTIFY record;
    };

    NotificationLog();

    platform::WindowHandle handle() const { return port_.handle(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<unsigned> codes() const;
    void clear() { entries_.clear(); }
    // Runs inside the send, after the entry was recorded.
    void onNotify(std::function<void(const Entry&)> reaction) { reaction_ = std::move(reaction); }

private:
    std::vector<Entry> entries_;
    std::function<void(const Entry&)> reaction_;
    platform::MessagePort port_;
};
