#pragma once
// A worker with its own message queue: it blocks on the queue between jobs.
#include "platform/messages.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

struct ThreadMessage {
    unsigned msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class MessageQueue {
public:
    // False once the queue is closed (its thread has ended or is ending).
    bool post(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Blocks until a message arrives; false for WM_QUIT or a closed queue.
    bool get(ThreadMessage& out);
    // Like get but returns false at once when nothing is queued.
    bool peek(ThreadMessage& out);
    void close();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ThreadMessage> queue_;
    bool closed_ = false;
};

class MessageThread {
public:
    using Body = std::function<void(MessageQueue&)>;

    MessageThread() = default;
    ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    // Runs body on a new thread; when body returns the queue closes and posts fail.
    void start(Body body);
    bool post(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Posts WM_QUIT and waits for the thread to end.
    void quit();
    bool running() const { return thread_.joinable(); }

private:
    MessageQueue queue_;
    std::thread thread_;
};

}  // namespace platform
