#pragma once
// Where progress texts go: the main window's status line in the client, stderr or nowhere in
// the command-line companion. May be called from worker threads.
#include <QString>
#include <functional>

namespace messaging {

// displayMs: 0 keeps the text until the next one.
using StatusSink = std::function<void(const QString& text, int displayMs)>;

inline void showStatus(const StatusSink& sink, const QString& text, int displayMs)
{
    if (sink)
        sink(text, displayMs);
}

}  // namespace messaging
