// Download and upload against the demo service's file host, with their progress reports.
#include "demo_service.h"
#include "http/http_get.h"
#include "http/http_put.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <future>
#include <mutex>

namespace {

// One progress report, made on the transferring thread.
struct Report {
    int value;  // percent of a download, hundredths of a percent of an upload
    // Only checked to be non-negative; its unit is not fixed by these tests.
    int speed;
};

// Seeding with the size gives the same bytes for the same size on every run. Random content means
// a repeated, shifted or dropped block would not compare equal.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first. The result is true only if every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which never equals the non-empty
    // contents compared against it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs work on a worker thread while this thread handles its events.
template <typename Work>
auto runBeside(Work work)
{
    // std::launch::async forces a separate thread. Polling with a zero wait and qWait(5) keeps
    // this thread's event loop running every 5 ms, so queued calls and timers on this thread, as
    // in stoppedUploadEnds, are served while the work runs.
    auto future = std::async(std::launch::async, work);
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    // get() hands back the work's return value, or rethrows what it threw.
    return future.get();
}

}  // namespace

class TransferTest : public QObject {
    Q_OBJECT

    DemoService service_;
    // Holds downloaded and uploaded local files; the folder is removed when the test object is
    // destroyed.
    QTemporaryDir local_;
    // The package bytes written to the host in initTestCase; every package download must equal
    // them.
    QByteArray package_;
    // Reports arrive on the transferring thread, so appends are locked. The checks read messages_
    // only after runBeside has returned.
    std::mutex reportsMutex_;
    QList<Report> messages_;
    // Optional hook run after each report on the transferring thread. It is set only between
    // transfers, never while one runs.
    std::function<void(const Report&)> onMessage_;

    // What the transfer calls with its progress: recorded, then handed to onMessage_.
    std::function<void(int, int)> recorder()
    {
        // The lock covers only the append, so the hook runs outside it.
        return [this](int value, int speed) {
            const Report report{value, speed};
            {
                std::lock_guard lock(reportsMutex_);
                messages_.append(report);
            }
            if (onMessage_)
                onMessage_(report);
        };
    }

    // The same path initTestCase wrote the package to under the service's data folder.
    QString packageUrl() const { return service_.url(QStringLiteral("/Master/2.0.0.0/1.0.0.0-2.0.0.0.zip")); }

    // job is passed in and kept by the caller, so the second call after a cut or a pause sees what
    // the first left in it (attempt, resumedFrom, percent). notify 0 installs no progress
    // callback. StartHttpGet runs on a worker thread and its return code is passed on.
    int download(GET_THREAD_INFO& job, const QString& url, const QString& target, int notify = 1)
    {
        CHttpGet get;
        get.Init(url, target, 0, QStringLiteral("ignored"), 0, {}, {});
        get.SetTimeOut(5000, 0);
        job.onProgress = notify ? recorder() : nullptr;
        return runBeside([&] {
            int progress = 0;
            return get.StartHttpGet(job, progress);
        });
    }

    // Download percentages may repeat but never fall, stay at 100 or below, and the last one must
    // equal job.percent.
    void checkDownloadProgress(const GET_THREAD_INFO& job)
    {
        QVERIFY(!messages_.isEmpty());
        int last = -1;
        for (const Report& m : messages_) {
            QVERIFY(m.value >= last && m.value <= 100);
            QVERIFY(m.speed >= 0);
            last = m.value;
        }
        QCOMPARE(last, job.percent);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start(), qPrintable(service_.error()));
        // 3 MiB plus 17 bytes, 3145745, is odd, so the package is not a whole number of any
        // power-of-two block larger than one byte.
        package_ = randomBytes(3 * 1024 * 1024 + 17);
        QVERIFY(writeFile(service_.dataDir() + QStringLiteral("/Master/2.0.0.0/1.0.0.0-2.0.0.0.zip"), package_));
    }
    void init()
    {
        // Each test starts with no reports and no hook.
        messages_.clear();
        onMessage_ = nullptr;
    }
    // Removes injected faults so the next test starts against a normal host.
    void cleanup() { QVERIFY(service_.clearFaults()); }

    void downloadsIntoMissingFoldersWithProgress()
    {
        // Neither update nor new exists yet; the download has to create them.
        const QString target = local_.filePath(QStringLiteral("update/new/package.zip"));
        GET_THREAD_INFO job;
        QCOMPARE(download(job, packageUrl(), target), int(HTTPGET_DONE));
        QCOMPARE(readFile(target), package_);
        // No partial file named with ".part" may be left beside the finished target.
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        checkDownloadProgress(job);
        QCOMPARE(messages_.last().value, 100);
        QCOMPARE(job.percent, 100);
        QCOMPARE(job.localFile, target);
    }

    void downloadWithoutNotifySendsNothing()
    {
        GET_THREAD_INFO job;
        QCOMPARE(download(job, packageUrl(), local_.filePath(QStringLiteral("quiet.zip")), 0), int(HTTPGET_DONE));
        QVERIFY(messages_.isEmpty());
    }

    // Paths that must all be reported as not found: a missing package, encoded dots or slashes
    // that would climb out of the folder, and a folder itself. No target, no ".part" file and a
    // non-empty error are required.
    void missingFileIsNotFound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such package") << "/Master/9.9.9.9/none.zip";
        QTest::newRow("encoded dots") << "/Master/2.0.0.0/%2e%2e/2.0.0.0/1.0.0.0-2.0.0.0.zip";
        QTest::newRow("encoded slashes") << "/Master/..%2f..%2fMaster%2f2.0.0.0%2f1.0.0.0-2.0.0.0.zip";
        QTest::newRow("a folder") << "/Master/2.0.0.0";
    }
    void missingFileIsNotFound()
    {
        QFETCH(QString, path);
        const QString target = local_.filePath(QStringLiteral("missing.zip"));
        GET_THREAD_INFO job;
        QCOMPARE(download(job, service_.url(path), target), int(HTTPGET_NOT_FOUND));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        QVERIFY(!job.error.isEmpty());
    }

    void serverErrorFails()
    {
        QVERIFY(service_.setFault(QStringLiteral("download"), QStringLiteral("http500")));
        GET_THREAD_INFO job;
        QCOMPARE(download(job, packageUrl(), local_.filePath(QStringLiteral("err.zip"))), int(HTTPGET_FAILED));
        // The failure text must carry the status number 500.
        QVERIFY2(job.error.contains(QStringLiteral("500")), qPrintable(job.error));
    }

    void cutDownloadIsTriedAgainAndGoesOn()
    {
        // The host cuts the download as set by this fault.
        QVERIFY(service_.setFault(QStringLiteral("download"), QStringLiteral("cut"), 0, 1));
        const QString target = local_.filePath(QStringLiteral("cut.zip"));
        GET_THREAD_INFO job;
        // A cut gives TRY_AGAIN and leaves no finished target. The second call with the same job
        // must resume from a non-zero offset as attempt 2 and produce the exact package.
        QCOMPARE(download(job, packageUrl(), target), int(HTTPGET_TRY_AGAIN));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(download(job, packageUrl(), target), int(HTTPGET_DONE));
        QVERIFY(job.resumedFrom > 0);
        QCOMPARE(job.attempt, 2);
        QCOMPARE(readFile(target), package_);
    }

    void endlessCutsEndInFailure()
    {
        // The host cuts every download.
        QVERIFY(service_.setFault(QStringLiteral("download"), QStringLiteral("cut")));
        GET_THREAD_INFO job;
        int result = HTTPGET_TRY_AGAIN;
        int calls = 0;
        // Calls go on while the result is TRY_AGAIN. The cap of 50 only stops the loop if FAILED
        // never comes.
        while (result == HTTPGET_TRY_AGAIN && calls < 50) {
            result = download(job, packageUrl(), local_.filePath(QStringLiteral("endless.zip")));
            ++calls;
        }
        QCOMPARE(result, int(HTTPGET_FAILED));
        // The call that returns FAILED must be number kMaxAttempts, so each earlier attempt asked
        // to be tried again.
        QCOMPARE(calls, CHttpGet::kMaxAttempts);
    }

    void pausedDownloadResumes()
    {
        const QString target = local_.filePath(QStringLiteral("paused.zip"));
        GET_THREAD_INFO job;
        // The first progress report sets pause from the transferring thread, so the download stops
        // part-way.
        onMessage_ = [&job](const Report&) { job.pause = 1; };
        QCOMPARE(download(job, packageUrl(), target), int(HTTPGET_PAUSED));
        QVERIFY(!QFile::exists(target));
        onMessage_ = nullptr;
        // Clearing pause and calling again with the same job must resume from past zero and finish
        // with the exact package.
        job.pause = 0;
        QCOMPARE(download(job, packageUrl(), target), int(HTTPGET_DONE));
        QVERIFY(job.resumedFrom > 0);
        QCOMPARE(readFile(target), package_);
    }

    void uploadStoresTheFileUnderItsName()
    {
        // 6 MiB plus 3 bytes from a local file whose name has non-ASCII characters and a space.
        // The host must store it under the stored name, not the local one.
        const QByteArray content = randomBytes(6 * 1024 * 1024 + 3);
        const QString file = local_.filePath(QStringLiteral("附件 1.bin"));
        QVERIFY(writeFile(file, content));
        const QString stored = QStringLiteral("6B29FC40-CA47-1067-b31d-00DD010662DA.bin");
        CHttpPut put;
        put.SetUrl(service_.url(QStringLiteral("/LB_UpAttachment.aspx?&target=001")), file, stored, 0, {}, {}, {}, {});
        put.SetContentType("uploadModule/kvmo");
        QVERIFY(put.SetTimeOut(12000, 0));
        PUT_INFO job;
        job.onProgress = recorder();
        const int result = runBeside([&] {
            int progress = 0;
            return put.StartUploadFile(job, progress);
        });
        QVERIFY2(result == HTTPPUT_DONE, qPrintable(put.GetSocketLastError()));
        QCOMPARE(readFile(service_.dataDir() + QStringLiteral("/Attachments/") + stored), content);
        QVERIFY(!messages_.isEmpty());
        int last = -1;
        for (const Report& m : messages_) {
            // Upload reports must rise strictly, unlike downloads, stay within 10000, and end at
            // exactly 10000.
            QVERIFY(m.value > last && m.value <= 10000);
            last = m.value;
        }
        QCOMPARE(last, 10000);

        // and it can be read back from the attachment folder
        GET_THREAD_INFO back;
        const QString copy = local_.filePath(QStringLiteral("back.bin"));
        // Reading the stored attachment back through the same host checks the bytes end to end.
        QCOMPARE(download(back, service_.url(QStringLiteral("/Attachments/") + stored), copy, 0), int(HTTPGET_DONE));
        QCOMPARE(readFile(copy), content);
    }

    // Columns: the host fault to inject, the stored name, whether the local file exists, and the
    // expected result. A host error and a stored name with "../" are refused; a missing local file
    // fails.
    void uploadOutcomes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<int>("outcome");
        QTest::newRow("host error") << "http500" << "a.bin" << true << int(HTTPPUT_REFUSED);
        QTest::newRow("name with a path") << "" << "../a.bin" << true << int(HTTPPUT_REFUSED);
        QTest::newRow("no local file") << "" << "a.bin" << false << int(HTTPPUT_FAILED);
    }
    void uploadOutcomes()
    {
        QFETCH(QString, fault);
        QFETCH(QString, stored);
        QFETCH(bool, fileExists);
        QFETCH(int, outcome);
        if (!fault.isEmpty())
            QVERIFY(service_.setFault(QStringLiteral("upload"), fault));
        const QString file = local_.filePath(QStringLiteral("small.bin"));
        // Removes the file a previous row may have left.
        QFile::remove(file);
        if (fileExists)
            QVERIFY(writeFile(file, "abc"));
        CHttpPut put;
        put.SetUrl(service_.url(QStringLiteral("/LB_UpAttachment.aspx?&target=001")), file, stored, 0, {}, {}, {}, {});
        PUT_INFO job;
        job.onProgress = recorder();
        int progress = 0;
        const int result = runBeside([&] { return put.StartUploadFile(job, progress); });
        QCOMPARE(result, outcome);
        // Every outcome here must leave an error text.
        QVERIFY(!put.GetSocketLastError().isEmpty());
        // A stored name of "../a.bin" that was followed would land at the data folder's root, so
        // both places must stay empty.
        QVERIFY(!QFile::exists(service_.dataDir() + QStringLiteral("/a.bin")));
        QVERIFY(!QFile::exists(service_.dataDir() + QStringLiteral("/Attachments/a.bin")));
    }

    // Two ways to stop an upload: the job's stop flag, or Close called from this test thread while
    // the host holds its reply under the delay fault.
    void stoppedUploadEnds_data()
    {
        QTest::addColumn<bool>("byFlag");
        QTest::newRow("stop flag") << true;
        QTest::newRow("Close from another thread") << false;
    }
    void stoppedUploadEnds()
    {
        QFETCH(bool, byFlag);
        const QString file = local_.filePath(QStringLiteral("big.bin"));
        QVERIFY(writeFile(file, randomBytes(8 * 1024 * 1024)));
        if (!byFlag)
            QVERIFY(service_.setFault(QStringLiteral("upload"), QStringLiteral("delay"), 5000));
        CHttpPut put;
        put.SetUrl(service_.url(QStringLiteral("/LB_UpAttachment.aspx?&target=001")), file,
                   QStringLiteral("stopped.bin"), 0, {}, {}, {}, {});
        PUT_INFO job;
        job.onProgress = recorder();
        // The hook runs on the transferring thread. With byFlag, the first report sets stop.
        // Otherwise, once 10000 is reported, Close is queued onto this object's thread and run 200
        // ms later by a timer. put stays alive because runBeside waits until the upload returns.
        onMessage_ = [&](const Report& report) {
            if (byFlag) {
                job.stop = 1;
            } else if (report.value == 10000) {
                // every byte is out; the host is still holding the reply: cut it from this thread
                QMetaObject::invokeMethod(this, [&put] { QTimer::singleShot(200, [&put] { put.Close(); }); },
                                          Qt::QueuedConnection);
            }
        };
        int progress = 0;
        const int result = runBeside([&] { return put.StartUploadFile(job, progress); });
        // Both ways must give STOPPED and leave nothing stored.
        QCOMPARE(result, int(HTTPPUT_STOPPED));
        if (byFlag)
            QVERIFY(job.progress < 10000);
        QVERIFY(!QFile::exists(service_.dataDir() + QStringLiteral("/Attachments/stopped.bin")));
    }
};

QTEST_GUILESS_MAIN(TransferTest)
#include "test_transfer.moc"
