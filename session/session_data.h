#pragma once
// The values of the signed-in session: settings, proxy, account, garden, classes and teachers.
// The application's session::Session holds them; workers get an immutable copy.
#include "db/records.h"

#include <QList>
#include <QString>

namespace session {

struct SessionData {
    QString ProgramDirectory;  // with a trailing separator
    QString ServiceUrl;
    QString FileHost;
    QString WebHost;
    QString UpdateHost;
    QString UpdateKey;  // hex Ed25519 public key; empty: packages are not signature-checked
    int UseProxy = 0;
    QString ProxyAdd;
    QString ProxyPort = QStringLiteral("0");
    QString ProxyUser;
    QString ProxyPassword;
    int RememberPassword = 0;
    UserInfo CurrentUser;
    GardenInfo CurrentGarden;
    QList<ClassInfo> ClassList;
    QList<TeacherInfo> TeacherList;
    QString ServerVersion;
    QString LocalVersion;

    QString configPath() const { return ProgramDirectory + QLatin1String("config"); }
    QString mainIniPath() const { return ProgramDirectory + QLatin1String("main.ini"); }
};

// Resets the shared values that start-up sets (the proxy defaults, the service address).
void resetDefaults(SessionData& s);

}  // namespace session
