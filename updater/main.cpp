// The updater: installs an unpacked update and starts the client again. Takes no arguments.
#include "platform/shell.h"
#include "updater/updater_dlg.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDMERE_VERSION));
    CUpdaterDlg dialog(platform::executableDirectory());
    dialog.startWorker();
    dialog.exec();
    return 0;
}
