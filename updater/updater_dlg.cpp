/*
 * Shows a fixed message in a small centred window while a QThread installs the update, and ends
 * the dialog only after that thread has finished. The thread's result comes back through a queued
 * call, so onFilesInPlace runs on the window's thread once exec has started its event loop.
 * Closing and Escape are ignored, so the accept in onFilesInPlace is the only way exec returns.
 */
#include "updater/updater_dlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

CUpdaterDlg::CUpdaterDlg(QString programDirectory, QWidget* parent)
    : QDialog(parent), programDirectory_(std::move(programDirectory))
{
    setWindowTitle(QStringLiteral("更新程序"));
    resize(200, 100);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The offsets are half of the 200 by 100 size, so the window's centre lands on the
        // screen's centre.
        move(area.x() + area.width() / 2 - 100, area.y() + area.height() / 2 - 50);
    }
}

// The install cannot be cut short halfway: the window waits for it to end.
CUpdaterDlg::~CUpdaterDlg()
{
    if (worker_)
        worker_->wait();
}

void CUpdaterDlg::startWorker()
{
    // A second call keeps the first worker rather than starting another install.
    if (worker_)
        return;
    // the thread ends before this window does (the destructor waits), so this stays valid there
    worker_.reset(QThread::create([this, directory = programDirectory_] {
        const updater::InstallVersions versions = updater::installUpdate(directory);
        QMetaObject::invokeMethod(this, [this, versions] { onFilesInPlace(versions); }, Qt::QueuedConnection);
    }));
    worker_->start();
}

void CUpdaterDlg::onFilesInPlace(const updater::InstallVersions& versions)
{
    // The call is queued just before the thread function returns, so this wait is short and leaves
    // the thread finished.
    worker_->wait();
    updater::finishInstall(programDirectory_, versions);
    accept();
}

void CUpdaterDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(QRect(10, 10, width() - 10, height() - 10), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("更新中....."));
}

void CUpdaterDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void CUpdaterDlg::reject() {}
