#include "ui/messaging/upload_dlg.h"

#include "session/session_data.h"
#include "core/login/service_endpoint.h"
#include "core/messaging/attachment_upload.h"
#include "ui/skinned/message_box.h"
#include "ui/messaging/send_msg_dlg.h"

#include <algorithm>
#include <QLabel>
#include <QPainter>

using namespace messaging;

namespace {
constexpr int kCaptionHeight = 26;
constexpr QSize kClientSize(380, 110);
}  // namespace

struct CUploadDlg::Job {
    CHttpPut put;
    PUT_INFO info;
    UploadRequest request;
};

CUploadDlg::CUploadDlg(const QString& address, const QString& localPath, const QString& storedName,
                       platform::WindowHandle composer, QWidget* parent)
    : SkinnedDialog(parent, Look{kCaptionHeight, kClientSize.width(), kClientSize.height() + kCaptionHeight, 200, 0}),
      port_([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) { return onMessage(msg, w, l); }, this),
      composer_(composer),
      job_(std::make_shared<Job>()),
      text_(new QLabel(kUploadPreparingText, this))
{
    setWindowTitle(QStringLiteral("上传附件"));
    resize(kClientSize.width() + 2, kClientSize.height() + kCaptionHeight + 2);
    job_->request = UploadRequest{address, localPath, storedName, login::endpointOf(session::state())};
    job_->info.window = port_.handle();
    worker_ = std::thread([job = job_, port = port_.handle()] {
        const UploadOutcome outcome = RunUpload(job->put, job->info, job->request);
        platform::postMessage(port, WM_UPLOAD_PROGRESS, 2, outcome);
    });
}

CUploadDlg::~CUploadDlg()
{
    if (worker_.joinable()) {
        // only reached when the window goes before the worker reported: stop the transfer
        job_->info.stop = 1;
        job_->put.Close();
        worker_.join();
    }
}

QString CUploadDlg::statusText() const
{
    return text_->text();
}

QRect CUploadDlg::barRect() const
{
    const QRect client = contentsRect();
    return QRect(client.left() + 20, client.top() + 26, client.width() - 40, 18);
}

platform::LRESULT CUploadDlg::onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (msg != WM_UPLOAD_PROGRESS)
        return 0;
    if (wParam == 1) {
        const auto* info = reinterpret_cast<const PUT_INFO*>(lParam);
        progress_ = std::clamp(info->progress, 0, 10000);
        text_->setText(UploadProgressText(info->speed, progress_));
        update();
        emit progressChanged(progress_);
    } else if (wParam == 2) {
        onEnd(int(lParam));
    }
    return 0;
}

void CUploadDlg::onEnd(int outcome)
{
    ended_ = true;
    if (worker_.joinable())
        worker_.join();
    if (outcome == UploadSucceeded) {
        platform::sendMessage(composer_, CSendMsgDlg::WM_ATTACHMENT_UPLOADED, platform::WPARAM(&job_->request.localPath),
                              platform::LPARAM(&job_->request.storedName));
        progress_ = 10000;
        text_->setText(kUploadDoneText);
        emit progressChanged(progress_);
    }
    SkinnedDialog::done(outcome == UploadSucceeded ? Accepted : Rejected);
}

void CUploadDlg::reject()
{
    if (ended_ || stopping_)
        return;
    if (platform::messageBox(kUploadStopQuestion, kUploadCaption, platform::MB_OKCANCEL, port_.handle()) != platform::IDOK)
        return;
    if (ended_)
        return;  // the upload ended while the question was open
    stopping_ = true;
    job_->info.stop = 1;
    job_->put.Close();
}

void CUploadDlg::resizeEvent(QResizeEvent* event)
{
    SkinnedDialog::resizeEvent(event);
    const QRect client = contentsRect();
    text_->setGeometry(client.left() + 20, client.top() + 54, client.width() - 40, 22);
}

void CUploadDlg::paintEvent(QPaintEvent* event)
{
    SkinnedDialog::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(barRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(0, 100, 120));
    p.setBrush(Qt::white);
    p.drawRoundedRect(bar, 4, 4);
    const qreal filled = (bar.width() - 4) * progress_ / 10000.0;
    if (filled > 0) {
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, QColor(90, 190, 200));
        fill.setColorAt(1, QColor(0, 120, 140));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(bar.left() + 2, bar.top() + 2, filled, bar.height() - 4), 3, 3);
    }
}
