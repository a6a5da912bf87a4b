/*
 * Reads and writes keys of the Login section in main.ini in the program directory, and reads the
 * can_update flag from that section.
 */
#include "app/main_ini.h"

#include "platform/ini_file.h"

namespace app {
namespace {
QString iniPath(const QString& programDirectory)
{
    // Plain concatenation, so programDirectory must already end with a path separator.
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

int ReadCanUpdate(const QString& programDirectory)
{
    return platform::profileInt(readLoginValue(programDirectory, QStringLiteral("can_update")));
}

}  // namespace app
