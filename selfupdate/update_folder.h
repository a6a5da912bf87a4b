#pragma once
// The folder of the program directory that holds a downloaded update until the updater installs
// it. Shared by the client and the updater.
#include <QString>
#include <QtGlobal>

namespace selfupdate {

inline QString updateFolderName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("update");
#else
    // the updater's executable is itself named "update" here, and both live in the program directory
    return QStringLiteral("update.d");
#endif
}

}  // namespace selfupdate
