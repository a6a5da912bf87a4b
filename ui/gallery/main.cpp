// Renders the controls and a skinned dialog to PNG files for a person to look at.
#include "scenes.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFont>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(directory);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    // keep the pointer off the windows so nothing shows as hovered by accident
    QCursor::setPos(0, 0);
    const bool ok = renderButtons(directory) && renderLinks(directory) && renderAutoComplete(directory)
        && renderSkinnedDialog(directory);
    std::printf("%s %s\n", ok ? "gallery written to" : "could not write the gallery to", qPrintable(QDir(directory).absolutePath()));
    return ok ? 0 : 1;
}
