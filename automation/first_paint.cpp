/*
 * Records the steady-clock time in nanoseconds and the peak resident memory to a file at a
 * dialog's first paint, then closes the dialog. A FirstPaintReport object, parented to the dialog,
 * filters the dialog's events and acts only once.
 */
#include "automation/first_paint.h"

#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <chrono>

namespace automation {
namespace {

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
    FirstPaintReport(QDialog& d, QString path) : QObject(&d), dialog_(d), path_(std::move(path))
    {
        d.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            QFile file(path_);
            // A failed open skips the file, but the dialog still closes.
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray("paint_ns=") +
                           QByteArray::number(qint64(std::chrono::nanoseconds(now).count())) +
                           "\npeak_rss_kib=" + QByteArray::number(peakResidentKiB()) + "\n");
            // Queued so the paint in progress completes before the dialog is rejected.
            QTimer::singleShot(0, &dialog_, &QDialog::reject);
        }
        return false;
    }

private:
    QDialog& dialog_;
    QString path_;
    bool done_ = false;
};

}  // namespace

void reportFirstPaint(QDialog& window, const QString& path)
{
    new FirstPaintReport(window, path);
}

}  // namespace automation
