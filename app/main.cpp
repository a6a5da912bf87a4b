/*
 * Program entry: sets up Qt and the message boxes, attaches test hooks in hook builds, then runs
 * the application object and returns ExitInstance's code.
 */
#include "app/pondmere_app.h"
#include "app/widget_message_box.h"
#ifdef PONDMERE_TEST_HOOKS
#include "automation/automation.h"
#endif

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDMERE_VERSION));
    installWidgetMessageBox();
    CPondmereApp theApp;
#ifdef PONDMERE_TEST_HOOKS
    // The reference capture stays valid because theApp lives until main returns.
    automation::attachToClient([&theApp]() -> const session::SessionData& { return theApp.session().data(); });
#endif
    theApp.InitInstance();
    return theApp.ExitInstance();
}
