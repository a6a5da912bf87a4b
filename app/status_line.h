#pragma once
// Short progress texts on the main window's status line, from any thread.
//
// WM_STATUS_TEXT carries a pointer to a QString in wParam and the display time in lParam:
// milliseconds, 0 to keep the text until the next one, -1 to only re-position the line.
// The message is sent, so the text outlives the call; a worker waits until the window thread has
// shown it, so the window thread must not wait for that worker meanwhile.
#include "session/session_data.h"
#include "platform/message_port.h"

#include <QString>

namespace app {

inline void ShowStatusText(const QString& text, int displayMs)
{
    platform::sendMessage(session::state().StatusLine, platform::WM_STATUS_TEXT, platform::WPARAM(&text),
                          platform::LPARAM(displayMs));
}

}  // namespace app
