#include "app/pondmere_app.h"
#include "app/widget_message_box.h"
#ifdef PONDMERE_TEST_HOOKS
#include "automation/automation.h"
#include "session/session_data.h"
#endif

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDMERE_VERSION));
    installWidgetMessageBox();
#ifdef PONDMERE_TEST_HOOKS
    automation::attachToClient([]() -> const session::SessionData& { return session::state(); });
#endif
    CPondmereApp theApp;
    theApp.InitInstance();
    return theApp.ExitInstance();
}
