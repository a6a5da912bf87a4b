// The messaging windows' background work against the demo service, and windows closed while it
// runs, many times in a row: compose with an upload, then send; an upload window, a compose
// window with no owner for its send, and the inbox page, each closed mid-call. Every close ends
// its work at once (no hang), leaves no task running, and stores all or nothing.
#include "core/messaging/message_fetcher.h"
#include "demo_service.h"
#include "messaging_fixture.h"
#include "messaging_ui_fixture.h"
#include "ui/controls/quelm_tree_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/rec_box_dlg.h"
#include "ui/messaging/recipient_tree.h"
#include "ui/messaging/send_msg_dlg.h"
#include "ui/messaging/upload_dlg.h"
#include "core/messaging/attachment_upload.h"
#include "core/login/service_endpoint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>

namespace {

// How long after the start each round closes its window: before the call, during it, late.
constexpr int kCloseAfterMs[] = {0, 1, 5, 20, 60, 150};

}  // namespace

class MessagingShutdownTest : public QObject {
    Q_OBJECT

    DemoService service_;
    std::unique_ptr<MessagingDir> dir_;
    std::unique_ptr<WindowsProbe> probe_;
    QTemporaryDir files_;

    QString makeFile(const QString& name, qint64 size)
    {
        const QString path = files_.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return {};
        return path;
    }

    // A compose window with the first teacher chosen and a text typed.
    std::unique_ptr<CSendMsgDlg> readyCompose(const QString& text)
    {
        auto dlg = std::make_unique<CSendMsgDlg>(TestSession(), -1, 0);
        const int teacher = TestSession().data().TeacherList.first().TeacherId;
        recipients::Check(*dlg->tree(), recipients::FindById(*dlg->tree(), teacher));
        dlg->contentBox()->setPlainText(text);
        return dlg;
    }

    int stored() const { return dir_->value(QStringLiteral("select count(*) as v from MsgInfo")).toInt(); }

private slots:
    void initTestCase()
    {
        QVERIFY(files_.isValid());
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "2", "--sample-children", "3", "--sample-teachers",
                                     "1", "--sample-messages", "40"}),
                 qPrintable(service_.error()));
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
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }

    void composeWithAnUploadThenSend()
    {
        std::unique_ptr<CSendMsgDlg> dlg = readyCompose(QStringLiteral("附件在此"));
        probe_->adoptSends(*dlg);
        const QString file = makeFile(QStringLiteral("plan.doc"), 300000);
        AttachmentFilePicker previous = SetAttachmentFilePicker([file](QWidget*) { return file; });
        dlg->AddAttachment();  // modal until the upload window has closed
        SetAttachmentFilePicker(previous);
        QCOMPARE(dlg->attachments().size(), 1);
        const QString storedName = dlg->attachments().first().section(QLatin1Char('|'), 1);
        QCOMPARE(QFileInfo(service_.dataDir() + QStringLiteral("/Attachments/") + storedName).size(), 300000);

        QSignalSpy finished(dlg.get(), &CSendMsgDlg::sendFinished);
        dlg->Send();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(probe_->statuses().contains(QStringLiteral("发送老师消息成功/3000")));
        QVERIFY(probe_->boxes().isEmpty());
        QVERIFY(dlg->attachments().isEmpty());
    }

    void closingTheUploadWindowMidTransfer()
    {
        const QString file = makeFile(QStringLiteral("video.bin"), 4 * 1024 * 1024);
        const session::SessionData& s = TestSession().data();
        for (int wait : kCloseAfterMs) {
            QVERIFY(service_.setFault(QStringLiteral("upload"), QStringLiteral("delay"), 200, 1));
            const QString name = QStringLiteral("closed-%1.bin").arg(wait);
            bool uploaded = false;
            {
                CUploadDlg upload(s.ProgramDirectory, messaging::UploadAddress(s.FileHost), file, name, login::endpointOf(s));
                connect(&upload, &CUploadDlg::uploaded, this, [&uploaded] { uploaded = true; });
                QTest::qWait(wait);
            }
            // the host keeps the whole file or none of it
            const QFileInfo kept(service_.dataDir() + QStringLiteral("/Attachments/") + name);
            QTRY_VERIFY(!kept.exists() || QFileInfo(kept.filePath()).size() == 4 * 1024 * 1024);
            QVERIFY(!uploaded || kept.exists());
            QVERIFY(probe_->boxes().isEmpty());
        }
    }

    void stoppingAnUploadAsksAndEndsIt()
    {
        const QString file = makeFile(QStringLiteral("big.bin"), 4 * 1024 * 1024);
        const session::SessionData& s = TestSession().data();
        QVERIFY(service_.setFault(QStringLiteral("upload"), QStringLiteral("delay"), 3000, 1));
        CUploadDlg upload(s.ProgramDirectory, messaging::UploadAddress(s.FileHost), file, QStringLiteral("stopped.bin"), login::endpointOf(s));
        QSignalSpy ended(&upload, &QDialog::finished);
        QTest::qWait(50);
        upload.reject();  // the probe answers OK to "上传附件停止"
        QCOMPARE(probe_->boxes(), QStringList{QStringLiteral("Lumaqi园长端\t上传附件停止")});
        QVERIFY(upload.stopping());
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().first().toInt(), int(QDialog::Rejected));
    }

    void closingComposeMidSendWithoutAnOwner()
    {
        for (int wait : kCloseAfterMs) {
            QVERIFY(service_.setFault(QStringLiteral("NewMasterSendMsg"), QStringLiteral("delay"), 300, 1));
            std::unique_ptr<CSendMsgDlg> dlg = readyCompose(QStringLiteral("关闭中 %1").arg(wait));
            QSignalSpy finished(dlg.get(), &CSendMsgDlg::sendFinished);
            dlg->Send();
            QVERIFY(!dlg->sendButton()->isEnabled());
            QTest::qWait(wait);
            dlg.reset();  // the send belongs to the window: its call is closed and waited for
            QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
            QVERIFY(probe_->boxes().isEmpty());
        }
    }

    // The compose window opened from the inbox closes while its send runs: the inbox carries the
    // send on; closing the inbox then ends it.
    void closingTheInboxWithASendItCarries()
    {
        QVERIFY(service_.setFault(QStringLiteral("NewMasterSendMsg"), QStringLiteral("delay"), 2000, 1));
        auto inbox = std::make_unique<CRecBoxDlg>(TestSession(), nullptr);
        probe_->watch(inbox.get());
        inbox->OnInitDialog();
        QTimer::singleShot(0, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* compose = qobject_cast<CSendMsgDlg*>(w)) {
                    const int teacher = TestSession().data().TeacherList.first().TeacherId;
                    recipients::Check(*compose->tree(), recipients::FindById(*compose->tree(), teacher));
                    compose->contentBox()->setPlainText(QStringLiteral("随页面关闭"));
                    compose->Send();
                    compose->reject();
                }
            }
        });
        inbox->OpenCompose(-1, 0);
        QTRY_VERIFY(probe_->statuses().contains(QStringLiteral("正在发送老师消息中.../0")));
        QVERIFY(QThreadPool::globalInstance()->activeThreadCount() > 0);  // the send goes on
        inbox.reset();
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QVERIFY(!probe_->statuses().contains(QStringLiteral("发送老师消息成功/3000")));
    }

    void closingTheInboxMidFetch()
    {
        QList<int> counts;
        for (int wait : kCloseAfterMs) {
            QVERIFY(service_.setFault(QStringLiteral("GetAllMessageListXml2"), QStringLiteral("delay"), 100, 1));
            {
                CRecBoxDlg inbox(TestSession(), nullptr);
                probe_->watch(&inbox);
                inbox.resize(788, 420);
                inbox.OnInitDialog();
                QVERIFY(inbox.fetcher()->busy());
                QTest::qWait(wait);
            }
            counts << stored();
            QVERIFY(probe_->statuses().contains(QStringLiteral("关闭窗口中/1000")));
        }
        // a whole fetch: every closed round stored all of it or nothing
        QVERIFY(service_.clearFaults());
        CRecBoxDlg inbox(TestSession(), nullptr);
        QSignalSpy finished(&inbox, &CMsgListPage::reloaded);
        inbox.OnInitDialog();
        QVERIFY(finished.wait(20000));
        const int all = stored();
        QVERIFY(all > 0);
        for (int count : counts)
            QVERIFY2(count == 0 || count == all, qPrintable(QStringLiteral("%1 of %2").arg(count).arg(all)));
    }
};

QTEST_MAIN(MessagingShutdownTest)
#include "test_messaging_shutdown.moc"
