#include "core/messaging/message_sender.h"

#include "http/socket_webservice.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace messaging {

namespace {
// How often a closing sender closes the call again while it waits: the teachers' request may
// start after the first close and would otherwise run to its time-out.
constexpr int kCloseSliceMs = 5;
}  // namespace

MessageSender::MessageSender(const SendJob& job, const ServiceEndpoint& endpoint, QObject* parent)
    : QObject(parent), job_(job), endpoint_(endpoint), client_(std::make_shared<CSocketWebservice>())
{
    connect(&task_, &QFutureWatcher<SendResult>::finished, this, [this] { emit finished(task_.result()); });
}

void MessageSender::start()
{
    // this object outlives the task (see the destructor), so the task may emit its signal
    const StatusSink status = [this](const QString& text, int ms) { emit statusText(text, ms); };
    task_.setFuture(QtConcurrent::run([job = job_, endpoint = endpoint_, status, client = client_] {
        SendResult result;
        result.ok = RunSend(*client, endpoint, job, status, &result.failureBox);
        return result;
    }));
}

MessageSender::~MessageSender()
{
    while (!task_.future().isFinished()) {
        client_->CloseConnect();
        QThread::msleep(kCloseSliceMs);
    }
}

}  // namespace messaging
