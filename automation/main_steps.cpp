/*
 * Drives and reports on the main window and the update window for the end-to-end tests. After a
 * delay, the main window optionally switches to the messaging page and waits until no hold is
 * taken and any update download has ended. It then takes an optional screenshot, appends a report
 * of title, version, garden, visible page and shown page buttons, and finally closes, stays or
 * shuts down. The update window's status texts are appended to a file, and a failure, not-found or
 * pause text closes that window unless a fixed close delay was given.
 */
#include "automation/main_steps.h"

#include "automation/hold.h"
#include "ui/object_names.h"
#include "selfupdate/self_update.h"
#include "session/session_data.h"
#include "ui/main/pondmere_dlg.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace automation {
namespace names = ::object_names;
namespace {

void append(const QString& path, const QString& text)
{
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::Append))
        file.write(text.toUtf8());
}

QString pageName(const QWidget& window)
{
    // Names are matched by index, so reported[i] is the report name of kPages[i].
    static const char* const reported[] = {"messaging", "statistics", "notices"};
    for (int i = 0; i < int(std::size(names::kPages)); ++i) {
        const auto* page = window.findChild<QWidget*>(QLatin1String(names::kPages[i]), Qt::FindDirectChildrenOnly);
        if (page && page->isVisible())
            return QLatin1String(reported[i]);
    }
    return QStringLiteral("none");
}

void report(const QWidget& window, const session::SessionData& session)
{
    QString text = QStringLiteral("[opened]\n");
    text += QStringLiteral("title=") + window.windowTitle() + QLatin1Char('\n');
    text += QStringLiteral("version=") + session.LocalVersion + QLatin1Char('\n');
    text += QStringLiteral("garden=") + session.CurrentGarden.GName + QLatin1Char('\n');
    text += QStringLiteral("page=") + pageName(window) + QLatin1Char('\n');
    QStringList buttons;
    for (const char* name : names::kPageButtons) {
        const auto* button = window.findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        // isHidden rather than isVisible: a button counts unless it was hidden itself.
        if (button && !button->isHidden())
            buttons << button->objectName();
    }
    text += QStringLiteral("buttons=") + buttons.join(QLatin1Char(',')) + QLatin1Char('\n');
    append(qEnvironmentVariable("PONDMERE_TEST_MAIN_REPORT"), text);
}

void act(CPondmereDlg& d, const QString& mode, const SessionView& session)
{
    const QString shot = qEnvironmentVariable("PONDMERE_TEST_MAIN_SHOT");
    if (!shot.isEmpty())
        d.grab().save(shot, "PNG");
    report(d, session());
    // Any mode other than close or stay, including the default end, calls Shutdown.
    if (mode == QLatin1String("close"))  // what the caption's close button does
        QMetaObject::invokeMethod(&d, &QWidget::close, Qt::QueuedConnection);
    else if (mode != QLatin1String("stay"))
        d.Shutdown();
}

// Once no other test hook holds the program and, unless closing, no update download runs.
void actWhenReady(CPondmereDlg& d, const QString& mode, const SessionView& session)
{
    if (held()) {
        // Polls every 100 ms while any hold lives.
        QTimer::singleShot(100, &d, [&d, mode, session] { actWhenReady(d, mode, session); });
        return;
    }
    if (mode == QLatin1String("close") || !d.downloadRunning()) {
        act(d, mode, session);
        return;
    }
    // Acts once, on the first downloadEnded, and the connection then drops.
    QObject::connect(&d, &CPondmereDlg::downloadEnded, &d, [&d, mode, session] { act(d, mode, session); },
                     Qt::SingleShotConnection);
}

}  // namespace

bool mainStepsWanted()
{
    return qEnvironmentVariableIsSet("PONDMERE_TEST_LOGIN") || qEnvironmentVariableIsSet("PONDMERE_TEST_MAIN");
}

void attachMainSteps(CPondmereDlg& d, const SessionView& session)
{
    const QString mode = qEnvironmentVariable("PONDMERE_TEST_MAIN", QStringLiteral("end"));
    const int afterMs = qEnvironmentVariableIntValue("PONDMERE_TEST_MAIN_AFTER_MS");
    // At least 50 ms: an unset or zero delay gives 50, and 300 gives 300.
    QTimer::singleShot(qMax(afterMs, 50), &d, [&d, mode, session] {
        // the messaging page's own steps need the page
        if (qEnvironmentVariableIsSet("PONDMERE_TEST_MESSAGES"))
            d.ShowPage(CPondmereDlg::MessagingPage);
        actWhenReady(d, mode, session);
    });
}

void attachUpdateSteps(QDialog& d)
{
    const QString reportPath = qEnvironmentVariable("PONDMERE_TEST_UPDATE_REPORT");
    const int closeAfter = qEnvironmentVariableIntValue("PONDMERE_TEST_UPDATE_CLOSE_AFTER_MS");
    // Set before the status box is looked up, so the delay applies even when the box is missing.
    if (closeAfter > 0)
        QTimer::singleShot(closeAfter, &d, &QDialog::reject);
    auto* status = d.findChild<QLineEdit*>(QLatin1String(names::kUpdateStatus));
    if (!status)
        return;
    QObject::connect(status, &QLineEdit::textChanged, &d, [&d, reportPath, closeAfter](const QString& text) {
        append(reportPath, text + QLatin1Char('\n'));
        namespace texts = selfupdate::texts;
        const bool ended = text == texts::kUnpackFailed || text == texts::kDownloadFailed || text == texts::kNotFound
            || text == texts::kPaused;
        // An ending text closes the window only when no close delay was set; queued so the text
        // change finishes first.
        if (ended && closeAfter <= 0)
            QMetaObject::invokeMethod(&d, &QDialog::reject, Qt::QueuedConnection);
    });
}

}  // namespace automation
