/*
 * Records what the messaging windows send outside themselves and prepares a signed-in program
 * directory for them. WindowsProbe replaces the message-box handler with one that logs each box
 * and answers OK, puts the previous handler back when it is destroyed, and collects status texts
 * and show-inbox requests from the windows it watches. SignedInMessagingDir makes the directory,
 * copies the skin into it, signs in against the demo service, points uploads at that service and
 * publishes the result into the process-wide TestSession.
 */
#include "messaging_ui_fixture.h"

#include "session/session_data.h"
#include "core/login/login_job.h"
#include "core/messaging/message_sender.h"
#include "demo_service.h"
#include "http/socket_webservice.h"
#include "messaging_fixture.h"
#include "ui/messaging/send_msg_dlg.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QWidget>

WindowsProbe::WindowsProbe()
{
    // setMessageBoxHandler hands back the handler it replaces; it is kept so the destructor can
    // restore it.
    previous_ = platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
        boxes_ << r.caption + QLatin1Char('\t') + r.text;
        return int(platform::IDOK);
    });
}

WindowsProbe::~WindowsProbe()
{
    platform::setMessageBoxHandler(previous_);
}

void WindowsProbe::watch(QObject* window)
{
    // The signals are looked up first, so a window without them is skipped instead of causing a
    // failed-connect warning.
    if (window->metaObject()->indexOfSignal("statusText(QString,int)") >= 0)
        connect(window, SIGNAL(statusText(QString,int)), this, SLOT(onStatusText(QString,int)));
    if (window->metaObject()->indexOfSignal("showInboxRequested()") >= 0)
        connect(window, SIGNAL(showInboxRequested()), this, SLOT(onShowInbox()));
}

void WindowsProbe::adoptSends(CSendMsgDlg& compose)
{
    connect(&compose, &CSendMsgDlg::sendStarted, this, [this](messaging::MessageSender* sender) {
        // Reparenting makes the probe the sender's owner, so the sender can outlive the compose
        // window while its texts are still recorded.
        sender->setParent(this);
        watch(sender);
    });
}

void WindowsProbe::onStatusText(const QString& text, int displayMs)
{
    // Texts with a negative display time are not recorded.
    if (displayMs >= 0)
        statuses_ << QStringLiteral("%1/%2").arg(text).arg(displayMs);
}

session::Session& TestSession()
{
    // A function-local static: one session shared by the whole test program.
    static session::Session session;
    return session;
}

void WindowsProbe::clear()
{
    statuses_.clear();
    boxes_.clear();
    showInbox_ = 0;
}

void InstallSkin(const QString& programDirectory)
{
    const QString source = qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/skin");
    // The directory is joined without a separator, so programDirectory must end with '/'.
    QDir().mkpath(programDirectory + QStringLiteral("skin"));
    QDirIterator it(source, QDir::Files);
    while (it.hasNext()) {
        it.next();
        // QFile::copy does not overwrite an existing file, and copy failures are ignored.
        QFile::copy(it.filePath(), programDirectory + QStringLiteral("skin/") + it.fileName());
    }
}

std::unique_ptr<MessagingDir> SignedInMessagingDir(const DemoService& service, QString& failure)
{
    auto dir = std::make_unique<MessagingDir>();
    if (!dir->isValid()) {
        failure = QStringLiteral("the program directory could not be made");
        return nullptr;
    }
    InstallSkin(dir->path());
    session::SessionData s;
    // Defaults first, then only the directory and the service URL are set before the sign-in fills
    // the rest.
    session::resetDefaults(s);
    s.ProgramDirectory = dir->path();
    s.ServiceUrl = service.url(QStringLiteral("/MasterService.asmx"));
    CSocketWebservice client;
    if (!SignIn(client, LoginJob{"qinghe", "qh123456", "2009-10-10T10:10:10"}, failure, s))
        return nullptr;
    // the sign-in takes the file host from its reply; the tests' uploads go to this service
    s.FileHost = service.host();
    // Replaces the whole session data with the signed-in copy.
    TestSession().update([&s](session::SessionData& data) { data = s; });
    return dir;
}

void SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("PONDMERE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}
