/*
 * Loads font files into this process and sets the application's font family. Font substitutions
 * map face names that may be absent onto the faces loaded or chosen here.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

int addPrivateFont(const QString& path)
{
    // Without a GUI application object no font is added, and -1 comes back.
    return qGuiApp ? QFontDatabase::addApplicationFont(path) : -1;
}

void removePrivateFont(int id)
{
    // Negative ids, as returned on failure, are ignored.
    if (id >= 0 && qGuiApp)
        QFontDatabase::removeApplicationFont(id);
}

QString uiFontFamily()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Microsoft YaHei");
#else
    return QStringLiteral("Noto Sans CJK SC");
#endif
}

void useUiFontFamily()
{
    if (!qGuiApp)
        return;
    QFont font = QGuiApplication::font();
    // Only the family is replaced; the size and other attributes of the current application font
    // stay.
    font.setFamilies({uiFontFamily()});
    QGuiApplication::setFont(font);
#if !defined(Q_OS_WIN)
    // left to the system, these fall back to whatever face it picks, often a serif one
    for (const char* face : {"微软雅黑", "Microsoft YaHei", "黑体", "SimHei", "宋体", "SimSun", "Tahoma"})
        QFont::insertSubstitution(QString::fromUtf8(face), uiFontFamily());
#endif
}

int addCartoonFont(const QString& programDirectory)
{
    // programDirectory is joined without a separator, so it must end with one, as
    // executableDirectory's result does.
    const int own = addPrivateFont(programDirectory + QStringLiteral("font/方正卡通简体.ttf"));
    if (own >= 0)
        return own;
    const int shipped = addPrivateFont(programDirectory + QStringLiteral("font/LXGWWenKai-Regular.ttf"));
    // Widgets that ask for the cartoon family by name then get the shipped face. If neither file
    // loads, the result is -1 and no substitution is made.
    if (shipped >= 0)
        QFont::insertSubstitution(QString::fromUtf8(kCartoonFontFamily), QString::fromUtf8(kShippedCartoonFamily));
    return shipped;
}

}  // namespace platform
