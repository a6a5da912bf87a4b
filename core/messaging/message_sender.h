#pragma once
// One send of a composed message as a task watched from the thread that started it. The task
// posts its status texts and its end; it never waits for that thread. Whoever opened the compose
// window may adopt the sender (setParent), so that a send outlives the window that started it.
#include "core/messaging/message_send.h"

#include <QFutureWatcher>
#include <QObject>
#include <memory>

namespace messaging {

struct SendResult {
    bool ok = false;
    QString failureBox;  // the message box the window shows for a failed send
};

class MessageSender : public QObject {
    Q_OBJECT
public:
    MessageSender(const SendJob& job, const ServiceEndpoint& endpoint, QObject* parent = nullptr);
    // A send still running is closed and waited for (the task never waits for this thread).
    ~MessageSender() override;

    // Runs the send on the shared pool, with a client of its own. Connect first: the task's
    // first status text may come at once.
    void start();
    bool running() const { return !task_.future().isFinished(); }

signals:
    void statusText(const QString& text, int displayMs);
    void finished(const messaging::SendResult& result);

private:
    SendJob job_;
    ServiceEndpoint endpoint_;
    std::shared_ptr<CSocketWebservice> client_;
    QFutureWatcher<SendResult> task_;
};

}  // namespace messaging
