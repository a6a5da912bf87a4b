#pragma once
// A timer on the user-interface thread that notes the longest wait between its ticks: a window
// that blocks its thread on a slow call shows up as a gap as long as the call.
#include <QElapsedTimer>
#include <QTimer>

class UiLatencyProbe {
public:
    UiLatencyProbe()
    {
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, sinceTick_.restart());
        });
    }

    void begin()
    {
        longest_ = 0;
        sinceTick_.start();
        timer_.start();
    }
    void end()
    {
        longest_ = std::max(longest_, sinceTick_.elapsed());
        timer_.stop();
    }
    qint64 longestGapMs() const { return longest_; }

private:
    static constexpr int kTickMs = 20;
    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};
