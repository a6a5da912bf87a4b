#include "updater/updater_dlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CUpdaterDlg::CUpdaterDlg(QString programDirectory, QWidget* parent)
    : QDialog(parent),
      programDirectory_(std::move(programDirectory)),
      port_([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) { return onMessage(msg, w, l); }, this)
{
    setWindowTitle(QStringLiteral("更新程序"));
    resize(200, 100);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - 100, area.y() + area.height() / 2 - 50);
    }
}

CUpdaterDlg::~CUpdaterDlg()
{
    if (worker_.joinable())
        worker_.join();
}

void CUpdaterDlg::startWorker()
{
    if (worker_.joinable())
        return;
    const platform::WindowHandle self = port_.handle();
    worker_ = std::thread([this, self] {
        versions_ = updater::installUpdate(programDirectory_);
        platform::postMessage(self, WM_FILES_IN_PLACE);
    });
}

platform::LRESULT CUpdaterDlg::onMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    if (msg != WM_FILES_IN_PLACE)
        return 0;
    if (worker_.joinable())
        worker_.join();
    updater::finishInstall(programDirectory_, versions_);
    accept();
    return 0;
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
