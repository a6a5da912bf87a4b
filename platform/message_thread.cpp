/*
 * Runs a body function on a worker thread that reads a mutex-guarded message deque. The worker
 * blocks on a condition variable until a message arrives or the queue closes. The queue closes
 * when the body returns, and posts fail after that.
 */
#include "platform/message_thread.h"

namespace platform {

bool MessageQueue::post(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        queue_.push_back({msg, wParam, lParam});
    }
    // Notified after the lock is released, so the woken reader does not block again on the mutex.
    ready_.notify_one();
    return true;
}

bool MessageQueue::get(ThreadMessage& out)
{
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    // A closed queue still hands out what was queued before it closed; get returns false only once
    // it is empty.
    if (queue_.empty())
        return false;
    out = queue_.front();
    queue_.pop_front();
    // WM_QUIT is removed from the queue and ends the reader's loop.
    return out.msg != WM_QUIT;
}

bool MessageQueue::peek(ThreadMessage& out)
{
    std::lock_guard lock(mutex_);
    if (queue_.empty())
        return false;
    out = queue_.front();
    // Unlike get, this returns true for WM_QUIT.
    queue_.pop_front();
    return true;
}

void MessageQueue::close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

MessageThread::~MessageThread()
{
    // Leaves the std::thread non-joinable, since destroying a joinable one terminates the program.
    quit();
}

void MessageThread::start(Body body)
{
    thread_ = std::thread([this, body = std::move(body)] {
        body(queue_);
        queue_.close();
    });
}

bool MessageThread::post(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    return running() && queue_.post(msg, wParam, lParam);
}

void MessageThread::quit()
{
    if (!thread_.joinable())
        return;
    queue_.post(WM_QUIT);
    // Joining from the worker itself would fail, so a quit called from inside the body detaches
    // instead.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace platform
