/*
 * Wraps Qt calls that find the executable's directory, name programs for the platform, start them
 * detached and open files or addresses with the desktop's handler.
 */
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

QString executableDirectory()
{
    QString dir = QCoreApplication::applicationDirPath();
    // Falls back to the working directory when Qt reports no application directory.
    if (dir.isEmpty())
        dir = QDir::currentPath();
    // /opt/app becomes /opt/app/ here, with separators converted to the native ones.
    return QDir::toNativeSeparators(dir + QLatin1Char('/'));
}

QString executableName(const QString& baseName)
{
#if defined(Q_OS_WIN)
    return baseName + QLatin1String(".exe");
#else
    return baseName;
#endif
}

bool startDetached(const QString& program)
{
    return QProcess::startDetached(program, {});
}

bool openDocument(const QString& fileOrUrl)
{
    // An existing path becomes a file URL; anything else is parsed as an address, and an invalid
    // one fails without calling the desktop.
    const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool isThemeActive()
{
    // Always false in this build.
    return false;
}

}  // namespace platform
