/*
 * Test hooks for the main window and the update window, active only when PONDMERE_TEST_LOGIN or
 * PONDMERE_TEST_MAIN is set in the environment. attachMainAutomation waits a while. Once the
 * program is no longer held and any update download has ended, it saves an optional screenshot and
 * appends a report of the window's state to a file. Then, depending on the mode, it ends the
 * window, closes it or leaves it open. attachUpdateAutomation logs each status text of the update
 * window and rejects the window after a set time or at a final status.
 */
#include "ui/main/main_automation.h"

#include "session/session_data.h"
#include "platform/automation_hold.h"
#include "selfupdate/self_update.h"
#include "ui/controls/skin_button.h"
#include "ui/main/my_status_bar.h"
#include "ui/main/pondmere_dlg.h"
#include "ui/main/update_dlg.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace {

bool automated()
{
    return qEnvironmentVariableIsSet("PONDMERE_TEST_LOGIN") || qEnvironmentVariableIsSet("PONDMERE_TEST_MAIN");
}

// Appends the text as UTF-8; an empty path, or a file that can't be opened, writes nothing.
void append(const QString& path, const QString& text)
{
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::Append))
        file.write(text.toUtf8());
}

// Names the first visible page in PageId order, or returns "none"; the names array follows that
// same order.
QString pageName(CPondmereDlg& d)
{
    static const char* const names[] = {"messaging", "statistics", "notices"};
    for (int i = 0; i < CPondmereDlg::kPageCount; ++i) {
        if (QWidget* page = d.page(CPondmereDlg::PageId(i)); page && page->isVisible())
            return QLatin1String(names[i]);
    }
    return QStringLiteral("none");
}

void report(CPondmereDlg& d)
{
    QString text = QStringLiteral("[opened]\n");
    text += QStringLiteral("title=") + d.windowTitle() + QLatin1Char('\n');
    text += QStringLiteral("version=") + session::state().LocalVersion + QLatin1Char('\n');
    text += QStringLiteral("garden=") + session::state().CurrentGarden.GName + QLatin1Char('\n');
    text += QStringLiteral("page=") + pageName(d) + QLatin1Char('\n');
    QStringList buttons;
    // Lists the object names of the page buttons that are not hidden; for a notice-only user that
    // is "1009" alone.
    for (int i = 0; i < CPondmereDlg::kPageCount; ++i) {
        if (!d.pageButton(CPondmereDlg::PageId(i))->isHidden())
            buttons << d.pageButton(CPondmereDlg::PageId(i))->objectName();
    }
    text += QStringLiteral("buttons=") + buttons.join(QLatin1Char(',')) + QLatin1Char('\n');
    append(qEnvironmentVariable("PONDMERE_TEST_MAIN_REPORT"), text);
}

// Sends a synthetic left-button press and release at the close button's centre. The close then
// goes through the window's own mouse handlers and its exit confirmation, unlike a direct
// Shutdown.
void pressCloseButton(CPondmereDlg& d)
{
    const QPoint at = d.captionButtonRect(main_frame::Close).center();
    const QPointF global = d.mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&d, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&d, &release);
}

void act(CPondmereDlg& d, const QString& mode)
{
    const QString shot = qEnvironmentVariable("PONDMERE_TEST_MAIN_SHOT");
    if (!shot.isEmpty())
        d.grab().save(shot, "PNG");
    report(d);
    // Mode "close" clicks the close button and "stay" leaves the window open. Any other mode, the
    // default "end" included, calls Shutdown directly.
    if (mode == QLatin1String("close"))
        pressCloseButton(d);
    else if (mode != QLatin1String("stay"))
        d.Shutdown();
}

// Once no other test hook holds the program and, unless closing, no update download runs.
void actWhenReady(CPondmereDlg& d, const QString& mode)
{
    // Retries every 100 ms. The timer's context is the window, so no retry runs once the window is
    // destroyed.
    if (platform::automationHeld()) {
        QTimer::singleShot(100, &d, [&d, mode] { actWhenReady(d, mode); });
        return;
    }
    if (mode == QLatin1String("close") || !d.downloadRunning()) {
        act(d, mode);
        return;
    }
    // Otherwise it acts once, on the download's end signal.
    QObject::connect(&d, &CPondmereDlg::downloadEnded, &d, [&d, mode] { act(d, mode); }, Qt::SingleShotConnection);
}

}  // namespace

void attachMainAutomation(CPondmereDlg& d)
{
    if (!automated())
        return;
    const QString mode = qEnvironmentVariable("PONDMERE_TEST_MAIN", QStringLiteral("end"));
    const int afterMs = qEnvironmentVariableIntValue("PONDMERE_TEST_MAIN_AFTER_MS");
    // Waits at least 50 ms: an unset PONDMERE_TEST_MAIN_AFTER_MS, or any smaller value, gives 50.
    QTimer::singleShot(qMax(afterMs, 50), &d, [&d, mode] {
        // the messaging page's own steps need the page
        if (qEnvironmentVariableIsSet("PONDMERE_TEST_MESSAGES"))
            d.ShowPage(CPondmereDlg::MessagingPage);
        actWhenReady(d, mode);
    });
}

void attachUpdateAutomation(CUpdateDlg& d)
{
    if (!automated())
        return;
    const QString reportPath = qEnvironmentVariable("PONDMERE_TEST_UPDATE_REPORT");
    const int closeAfter = qEnvironmentVariableIntValue("PONDMERE_TEST_UPDATE_CLOSE_AFTER_MS");
    if (closeAfter > 0)
        QTimer::singleShot(closeAfter, &d, &QDialog::reject);
    // The first line edit found in the dialog is taken as its status line, and each new text is
    // appended to the report.
    QObject::connect(d.findChild<QLineEdit*>(), &QLineEdit::textChanged, &d, [&d, reportPath, closeAfter](const QString& text) {
        append(reportPath, text + QLatin1Char('\n'));
        namespace texts = selfupdate::texts;
        const bool ended = text == texts::kUnpackFailed || text == texts::kDownloadFailed || text == texts::kNotFound
            || text == texts::kPaused;
        // A final status ends the dialog only when no timed close is set. The reject is queued, so
        // it runs after this text change has been fully handled.
        if (ended && closeAfter <= 0)
            QMetaObject::invokeMethod(&d, &QDialog::reject, Qt::QueuedConnection);
    });
}
