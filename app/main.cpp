#include "app/pondmere_app.h"
#include "app/widget_message_box.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the embedded browser needs it
    QApplication application(argc, argv);
    installWidgetMessageBox();
    CPondmereApp theApp;
    theApp.InitInstance();
    return theApp.ExitInstance();
}
