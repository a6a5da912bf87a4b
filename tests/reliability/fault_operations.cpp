/*
 * Builds the operations that the fault tests drive, one per client window, each against
 * TestSession() and the demo service. Every FaultOperation subclass opens its window in prepare,
 * names the service key a fault is set on, begins the work in start, reports through finished when
 * it has ended, and renders what it holds through kept. The caller is expected to call prepare,
 * then watch, then read kept, then start, then poll finished, and finally compare kept with the
 * earlier reading. makeFaultOperation maps an operation name to its class.
 */
#include "fault_operations.h"

#include "session/session.h"
#include "core/stats/statistics_worker.h"
#include "core/stats/usage_reply.h"
#include "db/db_connection.h"
#include "demo_service.h"
#include "messaging_ui_fixture.h"
#include "selfupdate/update_folder.h"
#include "ui/controls/skin_button.h"
#include "ui/login/login_dlg.h"
#include "ui/main/pondmere_dlg.h"
#include "ui/manage/master_manage_dlg.h"
#include "ui/messaging/rec_box_dlg.h"
#include "ui/messaging/recipient_tree.h"
#include "ui/messaging/send_msg_dlg.h"
#include "update_window_watcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// Opens the session's database on every call and returns one "table=count" pair per table, joined
// by spaces, for example "MsgInfo=30 MsgRelation=90".
QString tableCounts(const QStringList& tables)
{
    CDbConnection db;
    db.open(TestSession().data().configPath());
    QStringList counts;
    for (const QString& table : tables) {
        CDbQuery q = db.runQuery(QStringLiteral("select count(*) as n from %1").arg(table));
        counts << table + QLatin1Char('=') + q.textColumn(QStringLiteral("n"));
    }
    return counts.join(QLatin1Char(' '));
}

// Joins the nine usage fields in a fixed order, so a change to any one of them changes the text.
QString usageText(const UsageRecord& u)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
        .arg(u.flowerNum).arg(u.tUpJpgNum).arg(u.tUpFlvNum).arg(u.msgNum).arg(u.loginNum).arg(u.downNum)
        .arg(u.sUpNum).arg(u.days).arg(u.IsGrowth);
}

// The inbox opens and fetches at once.
class SyncOperation : public FaultOperation {
public:
    QString faultKey() const override { return QStringLiteral("GetAllMessageListXml2"); }
    void prepare() override
    {
        // The inbox is built and shown here, but it fetches only when start calls OnInitDialog, so
        // a kept reading taken in between shows the state before any fetch.
        inbox_ = std::make_unique<CRecBoxDlg>(TestSession(), nullptr);
        inbox_->resize(788, 420);
        inbox_->show();
    }
    void watch(WindowsProbe& probe) override { probe.watch(inbox_.get()); }
    void start() override { inbox_->OnInitDialog(); }
    // False until OnInitDialog has created a fetcher, so polling does not end before the fetch has
    // begun.
    bool finished() const override { return inbox_->fetcher() && !inbox_->fetcher()->busy(); }
    QString kept() const override { return tableCounts({QStringLiteral("MsgInfo"), QStringLiteral("MsgRelation")}); }

private:
    std::unique_ptr<CRecBoxDlg> inbox_;
};

// A message to one child, sent from the compose window.
class SendOperation : public FaultOperation {
public:
    QString faultKey() const override { return QStringLiteral("NewMasterSendMsg"); }
    void prepare() override
    {
        dlg_ = std::make_unique<CSendMsgDlg>(TestSession(), -1, 0);
        dlg_->show();
        // Takes the first child of the first class, so the sample session must hold at least one
        // class with at least one child.
        const int child = TestSession().data().ClassList.first().babies.first().BabyId;
        recipients::Check(*dlg_->tree(), recipients::FindById(*dlg_->tree(), child));
        dlg_->contentBox()->setPlainText(QStringLiteral("明天上午开放日"));
        // outcome_ stays -1 until sendFinished arrives, then holds 1 for success or 0 for failure.
        QObject::connect(dlg_.get(), &CSendMsgDlg::sendFinished, [this](bool ok) { outcome_ = ok ? 1 : 0; });
    }
    void watch(WindowsProbe& probe) override { probe.adoptSends(*dlg_); }
    void start() override { dlg_->sendButton()->click(); }
    // Also waits for the send button to be enabled again, so the window has finished handling the
    // result before kept is read.
    bool finished() const override { return outcome_ >= 0 && dlg_->sendButton()->isEnabled(); }
    // the message stays in the window to be sent again
    QString kept() const override
    {
        // The content, the recipients and the message count are joined with '|', so losing the
        // text or the recipients after a failure changes the result.
        return dlg_->contentBox()->toPlainText() + QLatin1Char('|') + dlg_->recipientsBox()->text() +
               QLatin1Char('|') + tableCounts({QStringLiteral("MsgInfo")});
    }

private:
    std::unique_ptr<CSendMsgDlg> dlg_;
    int outcome_ = -1;
};

// The statistics page fetches when it opens.
class StatisticsOperation : public FaultOperation {
public:
    QString faultKey() const override { return QStringLiteral("GetSRecordsByGidXml"); }
    // Copies the test data into a Session of its own. The page writes its figures into session_,
    // and kept reads them back from there.
    void prepare() override { session_.update([](session::SessionData& d) { d = TestSession().data(); }); }
    // Only the probe is stored here: the page fetches as soon as it opens, so it is not built
    // until start.
    void watch(WindowsProbe& probe) override { probe_ = &probe; }
    void start() override
    {
        page_ = std::make_unique<CMasterManageDlg>(session_, nullptr, QRect(0, 0, 800, 500));
        // probe_ is null when watch was never called, and the page then goes unwatched.
        if (probe_)
            probe_->watch(page_.get());
        QObject::connect(page_->worker(), &stats::StatisticsWorker::fetched, [this] { fetched_ = true; });
        page_->show();
    }
    bool finished() const override
    {
        // A retry still pending after a failed fetch counts as running, so the operation is not
        // finished merely because one fetch has ended.
        return fetched_ && !page_->worker()->busy() && !page_->worker()->retryPending();
    }
    QString kept() const override
    {
        // the garden's total lives in the page, the rest in the session
        QStringList figures{usageText(page_ ? page_->gardenUsage() : UsageRecord{})};
        for (const ClassInfo& c : session_.data().ClassList) {
            figures << usageText(c.usage);
            for (const BabyInfo& b : c.babies)
                figures << usageText(b.usage) + QLatin1Char('/') + QString::number(b.tpecrent);
        }
        return figures.join(QLatin1Char(' '));
    }

private:
    session::Session session_;
    WindowsProbe* probe_ = nullptr;
    std::unique_ptr<CMasterManageDlg> page_;
    bool fetched_ = false;
};

// The login window signs in with the remembered account.
class LoginOperation : public FaultOperation {
public:
    QString faultKey() const override { return QStringLiteral("NewMasterLogin"); }
    void prepare() override
    {
        // The session is filled before the dialog is constructed, so the dialog starts from the
        // test account's data.
        session_.update([](session::SessionData& s) { s = TestSession().data(); });
        dlg_ = std::make_unique<CLoginDlg>(session_);
        dlg_->OnInitDialog();
        dlg_->show();
        // The edits are found by an object name equal to their numeric id.
        dlg_->findChild<QLineEdit*>(QString::number(CLoginDlg::IdUser))->setText(QStringLiteral("qinghe"));
        dlg_->findChild<QLineEdit*>(QString::number(CLoginDlg::IdPassword))->setText(QStringLiteral("qh123456"));
    }
    void start() override { dlg_->OnLogin(); }
    // Polled only after start. It is also true before OnLogin runs.
    bool finished() const override { return !dlg_->loginRunning(); }
    QStringList windowTexts() const override
    {
        return {dlg_->findChild<QLabel*>(QString::number(CLoginDlg::IdStatus))->text()};
    }
    QString kept() const override
    {
        // These are the tables a successful login fills, so a failed login must leave every count
        // unchanged.
        return tableCounts({QStringLiteral("UserInfo"), QStringLiteral("GardenInfo"), QStringLiteral("ClassInfo"),
                            QStringLiteral("TeacherInfo"), QStringLiteral("BabyInfo")});
    }

private:
    session::Session session_;
    std::unique_ptr<CLoginDlg> dlg_;
};

// A major update: the main window opens the update window, which stays until the download ends.
class DownloadOperation : public FaultOperation {
public:
    // The service is held by reference and must outlive the operation.
    explicit DownloadOperation(DemoService& service) : service_(service) {}

    QString faultKey() const override { return QStringLiteral("download"); }
    void prepare() override
    {
        session::SessionData s = TestSession().data();
        s.ServerVersion = QStringLiteral("2.0.0.0");
        s.UpdateHost = service_.host();
        s.UpdateKey.clear();
        QFile ini(s.ProgramDirectory + QStringLiteral("main.ini"));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write("[Login]\r\nversion=1.9.9.9\r\n");
        // something to serve, so that a fault cuts a download that would otherwise go through
        const QString remote = service_.dataDir() + QStringLiteral("/Master/2.0.0.0/1.9.9.9-2.0.0.0.zip");
        QDir().mkpath(QFileInfo(remote).absolutePath());
        QFile package(remote);
        if (package.open(QIODevice::WriteOnly | QIODevice::Truncate))
            package.write(QByteArray(256 * 1024, 'u'));
        watcher_ = std::make_unique<UpdateWindowWatcher>(QStringLiteral("更新文件下载失败...请检查网络是否正常"));
        // The session is set only after the ini file and the package exist, and before the main
        // window is constructed.
        session_.update([&s](session::SessionData& d) { d = s; });
        main_ = std::make_unique<CPondmereDlg>(session_);
    }
    void start() override
    {
        main_->OnInitDialog();  // returns once the update window has closed
        done_ = true;
    }
    bool finished() const override { return done_; }
    QStringList windowTexts() const override
    {
        // Only the watcher's last text is kept, or nothing if it recorded none.
        return watcher_->texts.isEmpty() ? QStringList{} : QStringList{watcher_->texts.last()};
    }
    // no package and no unpacked file; a partial download may stay to be resumed at the next start
    QString kept() const override
    {
        const QString programDirectory = session_.data().ProgramDirectory;
        QStringList files;
        // Lists every file and folder under the update folder, skipping .part files, with paths
        // relative to the program directory.
        QDirIterator it(programDirectory + selfupdate::updateFolderName(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral(".part")))
                files << path.mid(programDirectory.size());
        }
        QFile ini(programDirectory + QStringLiteral("main.ini"));
        // If main.ini cannot be opened, readAll yields an empty array, and that also changes the
        // text compared with the earlier reading.
        ini.open(QIODevice::ReadOnly);
        return files.join(QLatin1Char(',')) + QLatin1Char('|') + QString::fromUtf8(ini.readAll());
    }

private:
    DemoService& service_;
    std::unique_ptr<UpdateWindowWatcher> watcher_;
    session::Session session_;
    std::unique_ptr<CPondmereDlg> main_;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<FaultOperation> makeFaultOperation(const QString& name, DemoService& service)
{
    if (name == QLatin1String("sync"))
        return std::make_unique<SyncOperation>();
    if (name == QLatin1String("send"))
        return std::make_unique<SendOperation>();
    if (name == QLatin1String("statistics"))
        return std::make_unique<StatisticsOperation>();
    if (name == QLatin1String("login"))
        return std::make_unique<LoginOperation>();
    if (name == QLatin1String("download"))
        return std::make_unique<DownloadOperation>(service);
    // Any other name yields nullptr.
    return nullptr;
}
