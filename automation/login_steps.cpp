/*
 * Drives the login dialog from environment variables once it is shown: it records the fields, then
 * either cancels or fills in and submits the form. After a submit, a 50 ms polling timer waits
 * until the attempt has ended. If the dialog is then still open and not accepted, it records the
 * fields again and closes the dialog.
 */
#include "automation/login_steps.h"

#include "ui/login/login_dlg.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace automation {

namespace {

template <class W>
W* control(CLoginDlg& d, int id)
{
    // Controls are found by an object name that is their id in decimal, so id 7 is looked up as
    // "7".
    return d.findChild<W*>(QString::number(id));
}

void report(CLoginDlg& d, const QString& path, const QString& what)
{
    QFile file(path);
    // An empty path or a file that will not open writes nothing; otherwise each report appends one
    // section.
    if (path.isEmpty() || !file.open(QIODevice::Append))
        return;
    file.write(what.toUtf8());
    file.write("user=" + control<QLineEdit>(d, CLoginDlg::IdUser)->text().toUtf8() + "\n");
    file.write("password=" + control<QLineEdit>(d, CLoginDlg::IdPassword)->text().toUtf8() + "\n");
    file.write(QByteArray("remember=") + (control<QCheckBox>(d, CLoginDlg::IdRemember)->isChecked() ? "1" : "0") + "\n");
    file.write("status=" + control<QLabel>(d, CLoginDlg::IdStatus)->text().toUtf8() + "\n");
}

}  // namespace

void attachLoginSteps(CLoginDlg& d)
{
    const QString mode = qEnvironmentVariable("PONDMERE_TEST_LOGIN");
    if (mode.isEmpty())
        return;
    const QString reportPath = qEnvironmentVariable("PONDMERE_TEST_LOGIN_REPORT");
    // Deferred to the event loop so the dialog is fully shown before its fields are read.
    QTimer::singleShot(0, &d, [&d, mode, reportPath] {
        report(d, reportPath, QStringLiteral("[opened]\n"));
        // Any mode other than submit, not only cancel, closes the dialog.
        if (mode != QLatin1String("submit")) {
            d.reject();
            return;
        }
        control<QLineEdit>(d, CLoginDlg::IdUser)->setText(qEnvironmentVariable("PONDMERE_TEST_LOGIN_USER"));
        control<QLineEdit>(d, CLoginDlg::IdPassword)->setText(qEnvironmentVariable("PONDMERE_TEST_LOGIN_PASSWORD"));
        const QString remember = qEnvironmentVariable("PONDMERE_TEST_LOGIN_REMEMBER");
        auto* box = control<QCheckBox>(d, CLoginDlg::IdRemember);
        if (!remember.isEmpty() && box->isChecked() != (remember == QLatin1String("1")))
            box->click();
        auto* button = control<QPushButton>(d, CLoginDlg::IdLogin);
        button->click();
        const int closeAfter = qEnvironmentVariableIntValue("PONDMERE_TEST_LOGIN_CLOSE_AFTER_MS");
        if (closeAfter > 0)
            QTimer::singleShot(closeAfter, &d, &QDialog::reject);
        // after the attempt: a failure leaves the window open with the button enabled again
        auto* watch = new QTimer(&d);
        QObject::connect(watch, &QTimer::timeout, &d, [&d, button, watch, reportPath] {
            if (!d.isVisible() || d.result() == QDialog::Accepted) {  // signed in: nothing to report
                watch->stop();
                return;
            }
            if (d.loginRunning() || !button->isEnabled())
                return;
            watch->stop();
            report(d, reportPath, QStringLiteral("[after]\n"));
            d.reject();
        });
        watch->start(50);
    });
}

}  // namespace automation
