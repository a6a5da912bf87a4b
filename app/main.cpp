#include "app/pondmere_app.h"
#include "app/widget_message_box.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDMERE_VERSION));
    installWidgetMessageBox();
    CPondmereApp theApp;
    theApp.InitInstance();
    return theApp.ExitInstance();
}
