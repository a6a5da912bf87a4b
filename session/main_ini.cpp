/*
 * Reads and writes main.ini in the program directory through the platform profile-string calls:
 * the Login section as plain text read with a chosen buffer size, and the View section as flags
 * stored as "1" or "0".
 */
#include "session/main_ini.h"

#include "platform/ini_file.h"

namespace session {
namespace {
QString iniPath(const QString& programDirectory)
{
    // The file name is appended with no separator, so the directory must carry its own trailing
    // one.
    return programDirectory + QLatin1String("main.ini");
}
}  // namespace

QString readLoginValue(const QString& programDirectory, const QString& key, int bufferSize)
{
    return platform::readProfileString(QStringLiteral("Login"), key, QString(), bufferSize, iniPath(programDirectory));
}

bool writeLoginValue(const QString& programDirectory, const QString& key, const QString& value)
{
    return platform::writeProfileString(QStringLiteral("Login"), key, value, iniPath(programDirectory));
}

bool readViewFlag(const QString& programDirectory, const QString& key, bool defaultValue)
{
    const QString text = platform::readProfileString(QStringLiteral("View"), key, QString(), kMainIniBuffer,
                                                     iniPath(programDirectory));
    // An empty or missing entry gives the caller's default; otherwise any nonzero integer reading
    // counts as true, so "1" is true and "0" false.
    return text.isEmpty() ? defaultValue : platform::profileInt(text) != 0;
}

bool writeViewFlag(const QString& programDirectory, const QString& key, bool value)
{
    return platform::writeProfileString(QStringLiteral("View"), key, value ? QStringLiteral("1") : QStringLiteral("0"),
                                        iniPath(programDirectory));
}

int ReadCanUpdate(const QString& programDirectory)
{
    // Reads with the default buffer of kMainIniBuffer (40) characters.
    return platform::profileInt(readLoginValue(programDirectory, QStringLiteral("can_update")));
}

}  // namespace session
