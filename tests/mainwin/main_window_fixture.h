#pragma once
// A program directory with the built skin and a main.ini, session values pointing at it, and
// every message box recorded and answered.
#include "session/session.h"
#include "session/session_data.h"
#include "ui/skinned/message_box.h"
#include "program_dir.h"

#include <QStringList>

struct MainWindowFixture {
    ProgramDir dir;
    session::SessionData data;  // what the windows are given, as the test sets it up
    QStringList boxes;  // "caption|text"
    int answer = platform::IDNO;
    platform::MessageBoxHandler previous;

    explicit MainWindowFixture(const QString& installedVersion = QStringLiteral("1.0.0.0"), int userType = 4)
    {
        dir.installSkin();
        dir.writeFile(QStringLiteral("main.ini"),
                      QStringLiteral("[Login]\r\nversion=%1\r\nauto_get_msg=1\r\n").arg(installedVersion).toUtf8());
        session::SessionData& s = data;
        session::resetDefaults(s);
        s.ProgramDirectory = dir.path();
        s.UpdateHost = QStringLiteral("127.0.0.1:1");
        s.UpdateKey.clear();
        s.ServerVersion = installedVersion;
        s.CurrentGarden.GName = QStringLiteral("阳光幼儿园");
        s.CurrentUser.user_type = userType;
        previous = platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes << r.caption + QLatin1Char('|') + r.text;
            return r.type == platform::MB_YESNO ? answer : int(platform::IDOK);
        });
    }
    ~MainWindowFixture() { platform::setMessageBoxHandler(previous); }

    // The session a main window is given, with what the test set up to now.
    session::Session& session()
    {
        session_.update([this](session::SessionData& d) { d = data; });
        return session_;
    }
    session::Session session_;

    QString iniValue(const QString& key) const
    {
        for (const QString& line : QString::fromUtf8(dir.readFile(QStringLiteral("main.ini"))).split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(key + QLatin1Char('=')))
                return line.trimmed().mid(key.size() + 1);
        }
        return QStringLiteral("<missing>");
    }
};
