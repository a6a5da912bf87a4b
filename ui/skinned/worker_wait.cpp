/*
 * Cuts a running worker's call and runs a local event loop until the thread finishes, repeating
 * the cut every 100 ms; then it deletes the thread and nulls the caller's pointer.
 */
#include "ui/skinned/worker_wait.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

void abandonWorker(QThread*& worker, const std::function<void()>& cut)
{
    if (!worker)
        return;
    if (!worker->isFinished()) {
        cut();
        QEventLoop loop;
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer retry;
        QObject::connect(&retry, &QTimer::timeout, &loop, cut);
        retry.start(100);
        if (!worker->isFinished())
            loop.exec();
    }
    worker->wait();
    delete worker;
    worker = nullptr;
}
