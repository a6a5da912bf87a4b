#include "selfupdate/entry_path.h"

#include <QDir>
#include <QRegularExpression>

namespace selfupdate {

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// "..", and the names Windows reads as ".." once it drops trailing dots and blanks.
bool isParentReference(const QString& part)
{
    int dots = 0;
    for (QChar c : part) {
        if (c == QLatin1Char('.'))
            ++dots;
        else if (c != QLatin1Char(' '))
            return false;
    }
    return dots >= 2;
}

}  // namespace

EntryPath resolveEntryPath(const QString& dir, const QString& updateFolder)
{
    const qsizetype lastBackslash = dir.lastIndexOf(QLatin1Char('\\'));
    if (lastBackslash < 0)
        return {EntryPath::Skip, {}};

    const EntryPath refused{EntryPath::Refused, {}};
    if (dir.size() >= 2 && isSeparator(dir[0]) && isSeparator(dir[1]))
        return refused;  // a network or device path
    if (dir.contains(QLatin1Char(':')) || dir.contains(QChar(0)))
        return refused;  // a drive, a stream name, or a name cut short

    const QStringList parts = dir.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (isParentReference(part))
            return refused;
    }
    if (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        return {EntryPath::Skip, {}};  // no file name

    const QString root = QDir::cleanPath(updateFolder);
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (!target.startsWith(root + QLatin1Char('/')))
        return refused;
    return {EntryPath::File, QDir::toNativeSeparators(target)};
}

}  // namespace selfupdate
