/*
 * Tests the message layer: a port whose callback runs on the thread that made it, reached through
 * send and post by handle, and a worker thread reading a queue. A send blocks its caller until the
 * callback has returned, and a post is only queued. A destroyed port or a finished thread refuses
 * further messages.
 */
#include "platform/message_port.h"
#include "platform/message_thread.h"

#include <QTest>
#include <atomic>
#include <thread>

using namespace platform;

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void sendFromWorkerBlocksUntilHandled()
    {
        QList<unsigned> seen;
        MessagePort port([&](unsigned msg, WPARAM w, LPARAM) {
            seen << msg;
            return LRESULT(w * 2);
        });
        LRESULT fromWorker = 0;
        // The worker blocks in sendMessage, so the event loop spun by QTRY_VERIFY must deliver the
        // message before join can return.
        std::thread worker([&] { fromWorker = sendMessage(port.handle(), WM_STATUS_TEXT, 21); });
        QTRY_VERIFY(seen.size() == 1);  // delivered on this thread's event loop
        worker.join();
        QCOMPARE(fromWorker, LRESULT(42));
        QCOMPARE(sendMessage(port.handle(), WM_USER, 5), LRESULT(10));  // same thread: direct
    }

    void postIsQueuedInOrder()
    {
        QList<WPARAM> seen;
        MessagePort port([&](unsigned, WPARAM w, LPARAM) { seen << w; return LRESULT(0); });
        std::thread worker([&] {
            for (WPARAM i = 0; i < 100; ++i)
                QVERIFY(postMessage(port.handle(), WM_MSG_SYNC, i));
        });
        worker.join();
        // Every post happened while this thread ran no event loop, so nothing is delivered until
        // QTRY_COMPARE spins it.
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen.size(), 100);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(seen[i], WPARAM(i));
    }

    void goneWindowRefusesMessages()
    {
        WindowHandle handle;
        int delivered = 0;
        {
            auto* port = new MessagePort([&](unsigned, WPARAM, LPARAM) { ++delivered; return LRESULT(0); });
            handle = port->handle();
            QVERIFY(isWindow(handle));
            QVERIFY(postMessage(handle, WM_USER));
            // Deleting the port drops its queued message, so processEvents below delivers nothing.
            delete port;  // a queued message must not reach a dead window
        }
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
        QVERIFY(!isWindow(handle));
        QVERIFY(!postMessage(handle, WM_USER));
        QCOMPARE(sendMessage(handle, WM_USER), LRESULT(0));
        QVERIFY(!postMessage(0, WM_USER));
    }

    void messageThreadRunsUntilQuit()
    {
        MessageThread worker;
        std::atomic<int> sum{0};
        worker.start([&](MessageQueue& queue) {
            ThreadMessage m;
            while (queue.get(m))
                sum += int(m.wParam);
        });
        for (int i = 1; i <= 10; ++i)
            QVERIFY(worker.post(WM_MSG_SYNC, i));
        worker.quit();
        // The sum is checked straight after quit, so quit returns only once the messages posted
        // before it have been handled and the thread has ended.
        QCOMPARE(sum.load(), 55);
        QVERIFY(!worker.post(WM_MSG_SYNC, 1));
    }

    void postToEndedThreadFails()
    {
        MessageThread worker;
        std::atomic<bool> ended{false};
        worker.start([&](MessageQueue&) { ended = true; });
        QTRY_VERIFY(ended.load());
        // The thread function returns without reading the queue, and once it has ended, posting
        // fails; QTRY waits for that.
        QTRY_VERIFY(!worker.post(WM_MSG_SYNC));
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
