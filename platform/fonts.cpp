#include "platform/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

int addPrivateFont(const QString& path)
{
    return qGuiApp ? QFontDatabase::addApplicationFont(path) : -1;
}

void removePrivateFont(int id)
{
    if (id >= 0 && qGuiApp)
        QFontDatabase::removeApplicationFont(id);
}

}  // namespace platform
