#include "app/pondmere_app.h"

#include "app/main_pages.h"

#include "session/locks.h"
#include "session/main_ini.h"
#include "session/server_settings.h"
#include "session/session.h"
#include "session/session_data.h"
#include "db/schema.h"
#include "platform/fonts.h"
#include "platform/message_port.h"
#include "platform/message_box.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "ui/login/login_dlg.h"
#include "ui/main/my_status_bar.h"
#include "ui/main/pondmere_dlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <curl/curl.h>

namespace {
const QString kClientName = platform::executableName(QStringLiteral("Pondmere"));
}

int CPondmereApp::CountRunningCopies() const
{
    return platform::countProcessesNamed(kClientName);
}

bool CPondmereApp::InitInstance()
{
    // The transport library needs its process-wide start-up before any thread uses it.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        platform::messageBox(QStringLiteral("Windows 套接字初始化失败。"));
        return false;
    }
    socketsStarted_ = true;

    // Touch the locks so they exist before any worker (order: Log, Statistics, MessageStore, Sync).
    LogLock();
    session::StatisticsLock();
    session::MessageStoreLock();
    session::SyncLock();

    session::SessionData& s = session::state();
    session::resetDefaults(s);
    s.ProgramDirectory = platform::executableDirectory();
    const session::ServerSettings server = session::readServerSettings(s.ProgramDirectory);
    if (!server.problem.isEmpty()) {
        platform::messageBox(server.problem);
        return false;
    }
    session::applyServerSettings(s, server);

    if (CountRunningCopies() >= 2) {
        platform::messageBox(QStringLiteral("请先关闭已打开的Lumaqi-园长端"), platform::kAppCaption, platform::MB_OK);
        return false;
    }

    platform::useUiFontFamily();
    fontId_ = platform::addCartoonFont(s.ProgramDirectory);

    if (!QFile::exists(s.configPath())) {
        if (!CreateDatabase(s.ProgramDirectory)) {
            QFile::remove(s.configPath());
            platform::messageBox(QStringLiteral("创建数据库失败"));
            return false;
        }
    }
    UpgradeDatabase(s.ProgramDirectory);

    if (session::ReadCanUpdate(s.ProgramDirectory) != 0) {
        platform::startDetached(s.ProgramDirectory + platform::executableName(QStringLiteral("update")));
        return false;
    }

    RunWindows();
    return false;
}

bool CPondmereApp::RunWindows()
{
    // step 14 has no counterpart here: settings live in the program directory
    {
        // gone before the main window opens: the two windows run in turn
        CLoginDlg login;
        if (!login.OnInitDialog())
            return false;  // "读取配置信息失败" was shown
        if (login.exec() == QDialog::Rejected)
            return false;
    }
    RunMainWindow();
    return true;
}

void CPondmereApp::RunMainWindow()
{
    // Until the messaging windows report through signals: the popup's "show the inbox" and their
    // status texts still arrive as messages.
    CPondmereDlg* shown = nullptr;
    platform::MessagePort mainWindow([&shown](unsigned msg, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
        if (msg == platform::WM_SHOW_INBOX && shown)
            shown->showInbox();
        return 0;
    });
    platform::MessagePort statusLine([&shown](unsigned msg, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
        if (msg == platform::WM_STATUS_TEXT && shown && shown->statusBar())
            shown->statusBar()->showText(*reinterpret_cast<const QString*>(w), int(l));
        return 0;
    });
    session::state().MainWindow = mainWindow.handle();
    session::state().StatusLine = statusLine.handle();
    {
        // until the application owns the session: the windows not yet moved to it read the old copy
        session::Session session;
        session.update([](session::SessionData& d) { d = session::state(); });
        QObject::connect(&session, &session::Session::changed, [&session] { session::state() = session.data(); });
        CPondmereDlg dlg(session, makeMainPages());
        shown = &dlg;
        dlg.DoModal();
        shown = nullptr;
    }
    session::state().MainWindow = 0;
    session::state().StatusLine = 0;
}

int CPondmereApp::ExitInstance()
{
    platform::removePrivateFont(fontId_);
    fontId_ = -1;
    // tasks the windows started (a send, a proxy test) end before libcurl does; they may still
    // send to this thread meanwhile
    while (!QThreadPool::globalInstance()->waitForDone(50))
        QCoreApplication::processEvents();
    if (socketsStarted_)
        curl_global_cleanup();
    socketsStarted_ = false;
    return 0;
}
