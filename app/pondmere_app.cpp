#include "app/pondmere_app.h"

#include "app/main_pages.h"

#include "session/locks.h"
#include "session/main_ini.h"
#include "session/server_settings.h"
#include "db/schema.h"
#include "platform/fonts.h"
#include "ui/skinned/message_box.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "ui/login/login_dlg.h"
#include "ui/main/pondmere_dlg.h"

#include <QFile>
#include <QThreadPool>
#include <curl/curl.h>

namespace {

const QString kClientName = platform::executableName(QStringLiteral("Pondmere"));

}  // namespace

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

    // Touch the locks so they exist before any worker (order: Log, MessageStore, Sync).
    LogLock();
    session::MessageStoreLock();
    session::SyncLock();

    const QString programDirectory = platform::executableDirectory();
    const session::ServerSettings server = session::readServerSettings(programDirectory);
    if (!server.problem.isEmpty()) {
        platform::messageBox(server.problem);
        return false;
    }
    session_.update([&](session::SessionData& s) {
        s.ProgramDirectory = programDirectory;
        session::applyServerSettings(s, server);
    });
    const session::SessionData& s = session_.data();

    if (CountRunningCopies() >= 2) {
        platform::messageBox(QStringLiteral("请先关闭已打开的Lumaqi-园长端"), platform::kAppCaption, platform::MB_OK);
        return false;
    }

    platform::useUiFontFamily();
    fontId_ = platform::addCartoonFont(s.ProgramDirectory);

    if (!QFile::exists(s.configPath())) {
        if (const SchemaOutcome created = CreateDatabase(s.ProgramDirectory); !created) {
            platform::messageBox(created.failureText);
            QFile::remove(s.configPath());
            platform::messageBox(QStringLiteral("创建数据库失败"));
            return false;
        }
    }
    if (const SchemaOutcome upgraded = UpgradeDatabase(s.ProgramDirectory); !upgraded)
        platform::messageBox(upgraded.failureText);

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
        CLoginDlg login(session_);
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
    CPondmereDlg window(session_, makeMainPages());
    window.DoModal();
}

int CPondmereApp::ExitInstance()
{
    platform::removePrivateFont(fontId_);
    fontId_ = -1;
    // the windows ended their work as they closed; whatever is left ends before libcurl does
    QThreadPool::globalInstance()->waitForDone();
    if (socketsStarted_)
        curl_global_cleanup();
    socketsStarted_ = false;
    return 0;
}
