// The fetch worker, sending and uploading against the demo service: what is stored and shown,
// cancelled and slow calls, failures that lose nothing.
#include "session/session_data.h"
#include "core/login/login_job.h"
#include "core/messaging/attachment_upload.h"
#include "core/messaging/message_fetcher.h"
#include "core/messaging/message_list.h"
#include "core/messaging/message_send.h"
#include "demo_service.h"
#include "http/socket_webservice.h"
#include "messaging_fixture.h"
#include "ui/skinned/message_box.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace messaging;

namespace {

// What a list page sees of its worker: what each fetch ended with (a store, then the worker free
// again), the status texts, in the order they reach the page's thread.
class PageProbe {
public:
    // The fetcher is the context object, so each lambda runs in the fetcher's thread, which is the
    // test thread. A fetch that stored data appends kDataStored and then kWorkerDone; one that
    // stored nothing appends only kWorkerDone.
    void attach(MessageFetcher* fetcher)
    {
        // Records each status as "text/ms", the form used by kFetching and the other expected
        // constants.
        QObject::connect(fetcher, &MessageFetcher::statusText, fetcher,
                         [this](const QString& text, int ms) { statuses_ << QStringLiteral("%1/%2").arg(text).arg(ms); });
        QObject::connect(fetcher, &MessageFetcher::fetchFinished, fetcher, [this](bool stored) {
            if (stored)
                codes_ << kDataStored;
            codes_ << kWorkerDone;
        });
    }
    QList<int> codes() const { return codes_; }
    // The number of finished fetches, which the QTRY waits poll.
    int doneCount() const { return int(codes_.count(kWorkerDone)); }
    QStringList statuses() const { return statuses_; }
    void clear()
    {
        codes_.clear();
        statuses_.clear();
    }

    // These are only tags inside codes_; the tests compare them to each other and to nothing else.
    static constexpr int kWorkerDone = 2;
    static constexpr int kDataStored = 3;

private:
    QList<int> codes_;
    QStringList statuses_;
};

constexpr int SyncWorkerDone = PageProbe::kWorkerDone;
constexpr int SyncDataStored = PageProbe::kDataStored;

// The expected status texts in PageProbe's "text/ms" form.
const QString kFetching = QStringLiteral("正在向服务器获取信息中.../0");
const QString kFailed = QStringLiteral("向服务器获取消息失败.../2000");
const QString kAnalysing = QStringLiteral("正在分析获取到的信息.../0");
const QString kAnalysed = QStringLiteral("分析信息完毕.../2000");

}  // namespace

// init gives each test a fresh messaging directory and a fresh sign-in as the sample principal,
// after clearing the service faults left by the previous test. The message-box handler is set once
// for the whole test case, so a test can assert that no box appeared.
class MessagingServiceTest : public QObject {
    Q_OBJECT

    DemoService service_;
    // Replaced in each init, so row counts in stored() start from an empty store.
    std::unique_ptr<MessagingDir> dir_;
    session::SessionData state_;
    QStringList boxes_;

    // Takes the endpoint from the signed-in service URL and leaves its other fields at zero or
    // empty. User and garden come from what SignIn put into state_.
    FetchSettings settings() const
    {
        return {dir_->path(),
                {state_.ServiceUrl, 0, {}, {}, {}, {}},
                state_.CurrentUser.userid,
                state_.CurrentGarden.GardenId};
    }

    // Automatic fetching is off unless asked for, and its 300 ms interval keeps the timer tests
    // short. The probe is attached before the fetcher is returned, so no signal is missed.
    std::unique_ptr<MessageFetcher> fetcher(PageProbe& page, MailBox box = MailBox::Inbox, bool autoFetch = false)
    {
        MessageFetcher::Options o;
        o.box = box;
        o.settings = settings();
        o.autoFetch = autoFetch;
        o.autoFetchMs = 300;
        auto f = std::make_unique<MessageFetcher>(o);
        page.attach(f.get());
        return f;
    }

    // The table name is pasted into the SQL, and the callers here only pass literal names.
    int stored(const QString& table = QStringLiteral("MsgInfo")) const
    {
        return dir_->value(QStringLiteral("select count(*) as v from %1").arg(table)).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "3", "--sample-children", "4", "--sample-messages",
                                     "60"}),
                 qPrintable(service_.error()));
        // Records every box as "caption\ttext" and answers IDOK at once, so no box can block a
        // test.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes_ << r.caption + QLatin1Char('\t') + r.text;
            return int(platform::IDOK);
        });
    }

    void init()
    {
        QVERIFY(service_.clearFaults());
        boxes_.clear();
        dir_ = std::make_unique<MessagingDir>();
        QVERIFY(dir_->isValid());
        // Reset before signing in, so nothing from the previous test's session remains. SignIn
        // then fills the class, teacher, user and garden data used below.
        state_ = session::SessionData{};
        state_.ProgramDirectory = dir_->path();
        state_.ServiceUrl = service_.url(QStringLiteral("/MasterService.asmx"));
        CSocketWebservice client;
        QString failure;
        QVERIFY2(SignIn(client, LoginJob{"qinghe", "qh123456", "2009-10-10T10:10:10"}, failure, state_),
                 qPrintable(failure));
    }

    void fetchStoresAndReports()
    {
        PageProbe page;
        auto f = fetcher(page);
        f->startFetch();
        // startFetch returns with the worker busy: the fetch runs asynchronously and ends with
        // fetchFinished.
        QVERIFY(f->busy());
        QTRY_COMPARE_WITH_TIMEOUT(page.doneCount(), 1, 20000);
        QVERIFY(!f->busy());
        QCOMPARE(page.codes(), (QList<int>{SyncDataStored, SyncWorkerDone}));
        QCOMPARE(page.statuses(), (QStringList{kFetching, kAnalysing, kAnalysed}));
        const int messages = stored();
        QVERIFY(messages > 0);
        // The fetch window is expected to end at midnight.
        QCOMPARE(f->window().end.right(9), QStringLiteral("T00:00:00"));

        // the next window starts at the latest stored message, which comes again: nothing is added
        const int relations = stored("MsgRelation");
        // The second window starts at the newest stored intime, so that message is received again
        // and must not be added twice, either as a message or as a relation.
        f->startFetch();
        QTRY_COMPARE_WITH_TIMEOUT(page.doneCount(), 2, 20000);
        QCOMPARE(f->window().start, dir_->value("select max(intime) as v from MsgInfo"));
        QCOMPARE(stored(), messages);
        QCOMPARE(stored("MsgRelation"), relations);

        // Reads from the local store only, over the last 150 days, page 1.
        const ListPage inbox = LoadListPage(dir_->path(),
                                            ListFilter{MailBox::Inbox, state_.CurrentGarden.GardenId,
                                                       state_.CurrentUser.userid, {}, QDate::currentDate().addDays(-150),
                                                       QDate::currentDate(), {}},
                                            1);
        QVERIFY(inbox.ok);
        QVERIFY(inbox.count > 0);
    }

    void receiveCancelsARunningCallAndRetries()
    {
        // Only the first call is slowed. The whole test must end well within the 30 second delay,
        // so the retried call must not wait for it.
        QVERIFY(service_.setFault("GetAllMessageListXml2", "delay", 30000, 1));
        PageProbe page;
        auto f = fetcher(page);
        QElapsedTimer clock;
        clock.start();
        f->startFetch();
        QTest::qWait(500);  // the slow call is under way
        // A manual fetch while a call is running marks a retry as pending. The running call then
        // ends as a failure (kFailed, done without a store), and the retry stores the data: the
        // codes read done, stored, done.
        f->fetchNow();
        QVERIFY(f->retryPending());
        QTRY_COMPARE_WITH_TIMEOUT(page.doneCount(), 2, 20000);
        QVERIFY(clock.elapsed() < 30000);
        QVERIFY(!f->retryPending());
        QCOMPARE(page.codes(), (QList<int>{SyncWorkerDone, SyncDataStored, SyncWorkerDone}));
        QCOMPARE(page.statuses(), (QStringList{kFetching, kFailed, kFetching, kAnalysing, kAnalysed}));
        QVERIFY(stored() > 0);
    }

    // For a reply that is not XML the status and code sequence is not checked; only the store is
    // compared.
    void aFailedFetchLosesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("reported");
        QTest::newRow("server error") << "http500" << false;
        QTest::newRow("connection reset") << "reset" << false;
        QTest::newRow("reply that is no XML") << "badxml" << true;
        QTest::newRow("reply cut short") << "cut" << false;
    }
    void aFailedFetchLosesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, reported);
        PageProbe page;
        auto f = fetcher(page);
        f->startFetch();
        QTRY_COMPARE_WITH_TIMEOUT(page.doneCount(), 1, 20000);
        // Marks every other message as read, so the snapshot includes flags that a faulty refetch
        // could overwrite.
        dir_->run("update MsgInfo set new=0 where rowid % 2 = 0");
        // One string built from each message's id, flags and text. If it is unchanged after the
        // failed fetch, nothing was overwritten or deleted.
        const QString before = dir_->value("select group_concat(MsgId || new || del || msginfo) as v from MsgInfo");
        const int relations = stored("MsgRelation");

        QVERIFY(service_.setFault("GetAllMessageListXml2", fault));
        page.clear();
        f->startFetch();
        QTRY_COMPARE_WITH_TIMEOUT(page.doneCount(), 1, 20000);
        if (!reported) {
            QCOMPARE(page.codes(), QList<int>{SyncWorkerDone});
            QCOMPARE(page.statuses(), (QStringList{kFetching, kFailed}));
        }
        QCOMPARE(dir_->value("select group_concat(MsgId || new || del || msginfo) as v from MsgInfo"), before);
        QCOMPARE(stored("MsgRelation"), relations);
    }

    void closingDuringASlowCallDoesNotWait()
    {
        // The delay is given no count here, unlike in the retry test.
        QVERIFY(service_.setFault("GetAllMessageListXml2", "delay", 30000));
        PageProbe page;
        auto f = fetcher(page);
        f->startFetch();
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        // shutdown must return long before the 30 second call would end, having shown the closing
        // status.
        f->shutdown();
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(page.statuses().contains(QStringLiteral("关闭窗口中/1000")));
        QVERIFY(!page.codes().contains(SyncDataStored));
        QCOMPARE(stored(), 0);
        // After shutdown a fetch request must not even be queued as a retry.
        f->startFetch();  // a closed page fetches no more
        QVERIFY(!f->retryPending());
    }

    // With autoFetch on, each store arms a 300 ms timer and beforeAutoFetch is called before the
    // automatic fetch. Two finished fetches therefore mean that at least one fetch was started by
    // the timer.
    void automaticFetchFollowsEachStore()
    {
        PageProbe page;
        int announced = 0;
        MessageFetcher::Options o;
        o.settings = settings();
        o.autoFetch = true;
        o.autoFetchMs = 300;
        o.beforeAutoFetch = [&announced] { ++announced; };
        MessageFetcher f(o);
        page.attach(&f);
        f.startFetch();
        QTRY_COMPARE_WITH_TIMEOUT(page.doneCount(), 2, 20000);
        QVERIFY(announced >= 1);
        // "接收" stops the timer until its own store sets it again
        f.fetchNow();
        QVERIFY(!f.autoFetchPending());
        QTRY_VERIFY_WITH_TIMEOUT(f.autoFetchPending(), 20000);

        // after a failed call the automatic fetch stops
        QVERIFY(service_.setFault("GetAllMessageListXml2", "http500"));
        const int done = page.doneCount();
        QTRY_VERIFY_WITH_TIMEOUT(page.doneCount() > done && !f.busy() && !f.autoFetchPending(), 20000);
        const int after = page.doneCount();
        QTest::qWait(800);
        QCOMPARE(page.doneCount(), after);
    }

    void sentMessagesComeBackInTheOutbox()
    {
        // The draft below needs two classes and at least one teacher from the sign-in.
        QVERIFY(state_.ClassList.size() >= 2 && !state_.TeacherList.isEmpty());
        const ClassInfo& first = state_.ClassList[0];
        const ClassInfo& second = state_.ClassList[1];
        ComposeDraft draft;
        draft.gardenId = state_.CurrentGarden.GardenId;
        draft.userId = state_.CurrentUser.userid;
        // Leading and trailing spaces, a quote and a tag. The row found below has the spaces
        // trimmed and the quote and tag kept.
        draft.content = QStringLiteral("  明天放假 'quoted' <b>  ");
        // Children are (baby id, class id) pairs; the teacher pair carries 0 as its second value.
        draft.children = {{first.babies[0].BabyId, first.ClassId}, {second.babies[1].BabyId, second.ClassId}};
        draft.teachers = {{state_.TeacherList[0].TeacherId, 0}};
        SendJob job;
        // An empty string from PrepareSend means the draft was accepted.
        QCOMPARE(PrepareSend(draft, job), QString());
        CSocketWebservice client;
        QStringList statuses;
        QString failure;
        // Children are sent first and teachers second. Each phase reports a start and a success,
        // and the whole send returns true.
        QVERIFY(RunSend(
            client, settings().endpoint, job,
            [&](const QString& text, int ms) { statuses << QStringLiteral("%1/%2").arg(text).arg(ms); }, &failure));
        QCOMPARE(statuses, (QStringList{"正在发送学生消息中.../0", "发送学生消息成功/3000", "正在发送老师消息中.../0",
                                        "发送老师消息成功/3000"}));
        QVERIFY(failure.isEmpty());
        QVERIFY(boxes_.isEmpty());

        PageProbe page;
        auto f = fetcher(page, MailBox::Outbox);
        f->startFetch();
        QTRY_COMPARE_WITH_TIMEOUT(page.doneCount(), 1, 20000);
        ListFilter outbox{MailBox::Outbox, draft.gardenId, draft.userId, {}, QDate::currentDate().addDays(-30),
                          QDate::currentDate(), {}};
        // An empty search, so the listing is filtered only by the date range.
        outbox.search = QStringLiteral("");
        const ListPage sent = LoadListPage(dir_->path(), outbox, 1);
        QVERIFY(!sent.rows.isEmpty());
        QStringList mine;
        for (const MessageRow& row : sent.rows)
            if (row.text == QStringLiteral("明天放假 'quoted' <b>"))
                mine << row.nameColumn(MailBox::Outbox);
        // the service keeps one send to children and teachers as one message
        QCOMPARE(mine, QStringList{first.babies[0].BabyName + ";" + second.babies[1].BabyName + ";" +
                                   state_.TeacherList[0].Name + ";"});
    }

    // Each row gives the fault on the send call, which receiver id to replace by 999999, the
    // statuses expected in order, and the failure text. A failed or refused children phase stops
    // before the teacher phase.
    void sendOutcomes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("badChild");
        QTest::addColumn<bool>("badTeacher");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("box");
        QTest::newRow("children call fails") << "http500" << false << false
                                             << QStringList{"正在发送学生消息中.../0", "发送失败.../3000"} << "发送失败";
        QTest::newRow("children refused") << "" << true << false
                                          << QStringList{"正在发送学生消息中.../0", "发送消息失败.../0"} << "发送失败";
        QTest::newRow("teachers refused")
            << "" << false << true
            << QStringList{"正在发送学生消息中.../0", "发送学生消息成功/3000", "正在发送老师消息中.../0", "发送老师消息失败.../0"}
            << "发送老师失败";
    }
    void sendOutcomes()
    {
        QFETCH(QString, fault);
        QFETCH(bool, badChild);
        QFETCH(bool, badTeacher);
        QFETCH(QStringList, statuses);
        QFETCH(QString, box);
        // An empty fault leaves the call working, so only the 999999 id makes the send fail.
        if (!fault.isEmpty())
            QVERIFY(service_.setFault("NewMasterSendMsg", fault));
        ComposeDraft draft;
        draft.gardenId = state_.CurrentGarden.GardenId;
        draft.userId = state_.CurrentUser.userid;
        draft.content = QStringLiteral("通知");
        draft.children = {{badChild ? 999999 : state_.ClassList[0].babies[0].BabyId, state_.ClassList[0].ClassId}};
        draft.teachers = {{badTeacher ? 999999 : state_.TeacherList[0].TeacherId, 0}};
        SendJob job;
        QCOMPARE(PrepareSend(draft, job), QString());
        CSocketWebservice client;
        QStringList shown;
        QString failure;
        QVERIFY(!RunSend(
            client, settings().endpoint, job,
            [&](const QString& text, int ms) { shown << QStringLiteral("%1/%2").arg(text).arg(ms); }, &failure));
        QCOMPARE(shown, statuses);
        // the engine shows nothing: the compose window shows this text
        QCOMPARE(failure, box);
        QVERIFY(boxes_.isEmpty());
    }

    // A teacher-only draft leaves the children request empty. RunSend runs on a pool thread with
    // no status callback. The job and endpoint are copied into the lambda, and the client is made
    // on that thread.
    void sendTaskReportsThroughItsWatcher()
    {
        ComposeDraft draft;
        draft.gardenId = state_.CurrentGarden.GardenId;
        draft.userId = state_.CurrentUser.userid;
        draft.content = QStringLiteral("只给老师");
        draft.teachers = {{state_.TeacherList[0].TeacherId, 0}};
        SendJob job;
        QCOMPARE(PrepareSend(draft, job), QString());
        QVERIFY(job.childrenRequest.isEmpty());
        QFutureWatcher<bool> sending;
        QSignalSpy finished(&sending, &QFutureWatcherBase::finished);
        sending.setFuture(QtConcurrent::run([job, endpoint = settings().endpoint] {
            CSocketWebservice client;
            return RunSend(client, endpoint, job, {});
        }));
        QVERIFY(finished.wait(20000));
        QVERIFY(sending.result());
    }

    void uploadOutcomes()
    {
        QTemporaryDir files;
        const QString local = files.filePath(QStringLiteral("照片.jpg"));
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300000, 'p'));
        f.close();
        // The caller picks the stored name; the file must appear under exactly this name.
        const QString name = QStringLiteral("0A1B2C3D-4E5F-abcd-0123-456789ABCDEF.jpg");

        CHttpPut put;
        PUT_INFO job;
        UploadRequest request{UploadAddress(service_.host()), local, name, {}};
        QCOMPARE(RunUpload(put, job, request), UploadSucceeded);
        QFile storedFile(service_.dataDir() + QStringLiteral("/Attachments/") + name);
        QVERIFY(storedFile.open(QIODevice::ReadOnly));
        QCOMPARE(storedFile.readAll().size(), 300000);
        QVERIFY(boxes_.isEmpty());

        QVERIFY(service_.setFault("upload", "http500"));
        CHttpPut failing;
        PUT_INFO failingJob;
        QString failure;
        // With the upload call failing, RunUpload returns UploadFailed and puts the reason in
        // failure instead of showing a box.
        QCOMPARE(RunUpload(failing, failingJob, request, &failure), UploadFailed);
        QVERIFY2(failure.startsWith(QStringLiteral("上传附件失败  错误信息:")), qPrintable(failure));
        QVERIFY(boxes_.isEmpty());

        CHttpPut stopped;
        PUT_INFO stoppedJob;
        // The stop flag is set before the upload starts. Faults are cleared first, so only this
        // flag decides the UploadEndedByLibrary result.
        stoppedJob.stop = 1;
        QVERIFY(service_.clearFaults());
        QCOMPARE(RunUpload(stopped, stoppedJob, request), UploadEndedByLibrary);
    }
};

QTEST_GUILESS_MAIN(MessagingServiceTest)
#include "test_messaging_service.moc"
