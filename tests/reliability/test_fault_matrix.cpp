// Every operation of the client's windows against each failure of the service: the window says
// what went wrong in its own words, keeps nothing half done, and keeps answering while the
// service holds the call; a service that never answers ends each call at its time-out.
#include "session/session_data.h"
#include "demo_service.h"
#include "fault_operations.h"
#include "messaging_fixture.h"
#include "messaging_ui_fixture.h"
#include "platform/credential_store.h"
#include "ui_latency_probe.h"

#include <QTest>

namespace {

// A faulty reply comes this late, so that the window is seen answering meanwhile.
constexpr int kPendingMs = 2000;
// Longer than every time-out of the client's calls and downloads (30 s without a byte).
constexpr int kPastTimeOutMs = 40000;

struct Expected {
    QString status;     // the last status-line text, "text/ms"; empty: none
    QString box;        // a message box starting so; empty: none
    QString windowText; // the window's own last text; empty: none
};

const QStringList kOperations{"sync", "send", "statistics", "login", "download"};

Expected expectedFailure(const QString& operation)
{
    if (operation == "sync")
        return {QStringLiteral("向服务器获取消息失败.../2000"), {}, {}};
    if (operation == "send")
        return {QStringLiteral("发送失败.../3000"), QStringLiteral("Lumaqi-园长端\t发送失败"), {}};
    if (operation == "statistics")
        return {QStringLiteral("向服务器获取信息失败.../5000"), {}, {}};
    if (operation == "login")
        return {{}, QStringLiteral("Lumaqi-园长端\t登录失败!!\r\n"), QStringLiteral("登录失败，请重新输入")};
    return {{}, {}, QStringLiteral("更新文件下载失败...请检查网络是否正常")};
}

// The faults the service can play on each: file transfers know no SOAP.
QStringList faultsOf(const QString& operation)
{
    if (operation == "download")
        return {"reset", "http500", "cut"};
    return {"reset", "http500", "badxml", "fault"};
}

}  // namespace

class FaultMatrixTest : public QObject {
    Q_OBJECT

    DemoService service_;
    std::unique_ptr<MessagingDir> dir_;
    std::unique_ptr<WindowsProbe> probe_;

    void verifyOutcome(const QString& operation, const FaultOperation& op, bool onlyOne)
    {
        const Expected expected = expectedFailure(operation);
        const QString context = operation + QLatin1Char(' ') + probe_->statuses().join(u'|') + QLatin1Char(' ') +
                                probe_->boxes().join(u'|') + QLatin1Char(' ') + op.windowTexts().join(u'|');
        if (!expected.status.isEmpty()) {
            const QStringList statuses = probe_->statuses();
            QVERIFY2(onlyOne ? statuses.value(statuses.size() - 1) == expected.status : statuses.contains(expected.status),
                     qPrintable(context));
        }
        if (expected.box.isEmpty()) {
            if (onlyOne)
                QVERIFY2(probe_->boxes().isEmpty(), qPrintable(context));
        } else {
            QStringList boxes;
            for (const QString& box : probe_->boxes())
                if (box.startsWith(expected.box))
                    boxes << box;
            QVERIFY2(boxes.size() == 1, qPrintable(context));
            if (expected.box.endsWith(QStringLiteral("\r\n")))  // the reason follows
                QVERIFY2(boxes.first().size() > expected.box.size(), qPrintable(context));
            else
                QCOMPARE(boxes.first(), expected.box);
        }
        if (!expected.windowText.isEmpty())
            QVERIFY2(op.windowTexts().value(0) == expected.windowText, qPrintable(context));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "2", "--sample-children", "3", "--sample-teachers",
                                     "1", "--sample-messages", "30"}),
                 qPrintable(service_.error()));
        platform::setCredentialStore(std::make_unique<platform::MemoryCredentialStore>());
    }

    void init()
    {
        QVERIFY(service_.clearFaults());
        QString failure;
        dir_ = SignedInMessagingDir(service_, failure);
        QVERIFY2(dir_, qPrintable(failure));
        probe_ = std::make_unique<WindowsProbe>();
    }

    void cleanup()
    {
        probe_.reset();
        dir_.reset();
    }

    void failureIsToldAndNothingIsKept_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault");
        for (const QString& operation : kOperations)
            for (const QString& fault : faultsOf(operation))
                QTest::newRow(qPrintable(operation + QLatin1Char(' ') + fault)) << operation << fault;
    }
    void failureIsToldAndNothingIsKept()
    {
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        std::unique_ptr<FaultOperation> op = makeFaultOperation(operation, service_);
        op->prepare();
        op->watch(*probe_);
        const QString before = op->kept();
        probe_->clear();
        QVERIFY(service_.setFault(op->faultKey(), fault, kPendingMs));

        UiLatencyProbe latency;
        latency.begin();
        op->start();
        QTRY_VERIFY_WITH_TIMEOUT(op->finished(), 60000);
        latency.end();

        verifyOutcome(operation, *op, true);
        QCOMPARE(op->kept(), before);
        QVERIFY2(latency.longestGapMs() < kPendingMs / 2,
                 qPrintable(QStringLiteral("the window stood still for %1 ms").arg(latency.longestGapMs())));
    }

    void aServiceThatNeverAnswersEndsEveryCallAtItsTimeOut()
    {
        // all at once, so that one wait past the time-out covers every operation
        std::vector<std::unique_ptr<FaultOperation>> ops;
        QStringList before;
        for (const QString& operation : kOperations) {
            ops.push_back(makeFaultOperation(operation, service_));
            ops.back()->prepare();
            ops.back()->watch(*probe_);
            before << ops.back()->kept();
            QVERIFY(service_.setFault(ops.back()->faultKey(), QStringLiteral("delay"), kPastTimeOutMs));
        }
        probe_->clear();
        UiLatencyProbe latency;
        latency.begin();
        for (auto& op : ops)
            op->start();  // the download last: its update window stays until the download has ended
        for (size_t i = 0; i < ops.size(); ++i)
            QTRY_VERIFY2_WITH_TIMEOUT(ops[i]->finished(), qPrintable(kOperations[int(i)]), kPastTimeOutMs);
        latency.end();

        for (size_t i = 0; i < ops.size(); ++i) {
            verifyOutcome(kOperations[int(i)], *ops[i], false);
            QCOMPARE(ops[i]->kept(), before[int(i)]);
        }
        QVERIFY2(latency.longestGapMs() < kPendingMs / 2,
                 qPrintable(QStringLiteral("the windows stood still for %1 ms").arg(latency.longestGapMs())));
    }
};

QTEST_MAIN(FaultMatrixTest)
#include "test_fault_matrix.moc"
