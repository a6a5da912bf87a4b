#include "ui/login/login_automation.h"

#include "ui/login/login_dlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace {

template <class W>
W* control(CLoginDlg& d, int id)
{
    return d.findChild<W*>(QString::number(id));
}

void report(CLoginDlg& d, const QString& path, const QString& what)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::Append))
        return;
    file.write(what.toUtf8());
    file.write("user=" + control<QLineEdit>(d, CLoginDlg::IdUser)->text().toUtf8() + "\n");
    file.write("password=" + control<QLineEdit>(d, CLoginDlg::IdPassword)->text().toUtf8() + "\n");
    file.write(QByteArray("remember=") + (control<QCheckBox>(d, CLoginDlg::IdRemember)->isChecked() ? "1" : "0") + "\n");
    file.write("status=" + control<QLabel>(d, CLoginDlg::IdStatus)->text().toUtf8() + "\n");
}

// Peak resident memory in KiB where the system reports it ("VmHWM" of /proc), else 0.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class FirstPaintReport : public QObject {
public:
    FirstPaintReport(CLoginDlg& d, QString path) : QObject(&d), dialog_(d), path_(std::move(path))
    {
        d.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            QFile file(path_);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray("paint_ns=") +
                           QByteArray::number(qint64(std::chrono::nanoseconds(now).count())) +
                           "\npeak_rss_kib=" + QByteArray::number(peakResidentKiB()) + "\n");
            QTimer::singleShot(0, &dialog_, &QDialog::reject);
        }
        return false;
    }

private:
    CLoginDlg& dialog_;
    QString path_;
    bool done_ = false;
};

}  // namespace

void attachLoginAutomation(CLoginDlg& d)
{
    if (qEnvironmentVariableIsSet("PONDMERE_TEST_FIRST_PAINT"))
        new FirstPaintReport(d, qEnvironmentVariable("PONDMERE_TEST_FIRST_PAINT"));
    const QString mode = qEnvironmentVariable("PONDMERE_TEST_LOGIN");
    if (mode.isEmpty())
        return;
    const QString reportPath = qEnvironmentVariable("PONDMERE_TEST_LOGIN_REPORT");
    QTimer::singleShot(0, &d, [&d, mode, reportPath] {
        report(d, reportPath, QStringLiteral("[opened]\n"));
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
