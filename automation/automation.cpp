/*
 * Watches every widget shown in the application. On the first show of the login window, main
 * window, update window or first page, it attaches the matching test steps. A single WindowWatcher
 * filters all events through qApp and marks each handled widget with a property, so a later show
 * attaches nothing twice. Attaching to the client also starts the store pause and, when a report
 * file is named, the window report.
 */
#include "automation/automation.h"

#include "automation/first_paint.h"
#include "automation/login_steps.h"
#include "automation/main_steps.h"
#include "automation/messaging_steps.h"
#include "ui/object_names.h"
#include "automation/store_pause.h"
#include "automation/window_report.h"
#include "ui/login/login_dlg.h"
#include "ui/main/pondmere_dlg.h"
#include "ui/messaging/home_com_dlg.h"

#include <QApplication>
#include <QEvent>

namespace automation {
namespace names = ::object_names;
namespace {

constexpr const char* kAttached = "pondmereAutomationAttached";
// the windows and the page that get steps
bool watched(const QString& name)
{
    for (const char* candidate : {names::kLoginWindow, names::kMainWindow, names::kUpdateWindow, names::kPages[0]})
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

// Attaches the steps a window needs when it is shown the first time.
class WindowWatcher : public QObject {
public:
    // Parented to qApp, so the watcher lives as long as the application and needs no delete.
    explicit WindowWatcher(SessionView session) : QObject(qApp), session_(std::move(session))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType() && watched(object->objectName())
            && object->property(kAttached).isNull()) {
            object->setProperty(kAttached, true);
            attach(static_cast<QWidget*>(object));
        }
        // Always false: the watcher only observes, and the show event still reaches the widget.
        return false;
    }

private:
    void attach(QWidget* widget)
    {
        const QString name = widget->objectName();
        if (name == QLatin1String(names::kLoginWindow)) {
            auto* login = qobject_cast<CLoginDlg*>(widget);
            if (!login)
                return;
            if (qEnvironmentVariableIsSet("PONDMERE_TEST_FIRST_PAINT"))
                reportFirstPaint(*login, qEnvironmentVariable("PONDMERE_TEST_FIRST_PAINT"));
            attachLoginSteps(*login);
        } else if (name == QLatin1String(names::kMainWindow) && mainStepsWanted()) {
            if (auto* main = qobject_cast<CPondmereDlg*>(widget))
                attachMainSteps(*main, session_);
        } else if (name == QLatin1String(names::kUpdateWindow) && mainStepsWanted()) {
            if (auto* update = qobject_cast<QDialog*>(widget))
                attachUpdateSteps(*update);
        } else if (name == QLatin1String(names::kPages[0]) && qEnvironmentVariableIsSet("PONDMERE_TEST_MESSAGES")) {
            if (auto* page = qobject_cast<CHomeComDlg*>(widget))
                attachMessagingSteps(*page);
        }
    }

    SessionView session_;
};

}  // namespace

void attachToClient(SessionView session)
{
    attachStorePause();
    const QString report = qEnvironmentVariable("PONDMERE_TEST_WINDOWS_REPORT");
    if (!report.isEmpty())
        startWindowReport(report);
    // Not kept here: qApp owns it through the constructor.
    new WindowWatcher(std::move(session));
}

}  // namespace automation
