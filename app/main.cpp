#include "app/pondmere_app.h"
#include "app/widget_message_box.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the embedded browser needs it
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDMERE_VERSION));
    installWidgetMessageBox();
    CPondmereApp theApp;
    theApp.InitInstance();
    return theApp.ExitInstance();
}
