/*
 * Runs one attachment upload on a WatchedTask while the window paints a progress bar and shows a
 * status line. The Job record is shared by the window and the task's closures, so the transfer
 * state stays alive for both. The task's progress callback emits transferProgress, which reaches
 * onProgress queued on the window's thread. onEnd reports a failure or announces success through
 * uploaded, then closes the window. reject only asks and cuts the transfer, leaving the close to
 * onEnd.
 */
#include "ui/messaging/upload_dlg.h"

#include "ui/skinned/message_box.h"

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

CUploadDlg::CUploadDlg(const QString& programDirectory, const QString& address, const QString& localPath, const QString& storedName,
                       const ServiceEndpoint& proxy, QWidget* parent)
    : SkinnedDialog(parent, Look{kCaptionHeight, kClientSize.width(), kClientSize.height() + kCaptionHeight, 200, 0}, programDirectory),
      job_(std::make_shared<Job>()),
      text_(new QLabel(kUploadPreparingText, this))
{
    setWindowTitle(QStringLiteral("上传附件"));
    resize(kClientSize.width() + 2, kClientSize.height() + kCaptionHeight + 2);
    job_->request = UploadRequest{address, localPath, storedName, proxy};
    // the task never waits for the window: progress is queued, and the window outlives the task
    connect(this, &CUploadDlg::transferProgress, this, &CUploadDlg::onProgress, Qt::QueuedConnection);
    // This is called on the task's thread. The emit goes through the queued connection above, so
    // the widgets are touched only on the window's thread.
    job_->info.onProgress = [this](int progress, int speed) { emit transferProgress(progress, speed); };
    task_.start(
        [job = job_] {
            Result result;
            result.outcome = RunUpload(job->put, job->info, job->request, &result.failureBox);
            return result;
        },
        [job = job_] { stop(*job); }, [this](Result result) { onEnd(result); });
}

CUploadDlg::~CUploadDlg()
{
    task_.abandon();  // before the window's parts go: the task reports progress to it
}

QString CUploadDlg::statusText() const
{
    return text_->text();
}

QRect CUploadDlg::barRect() const
{
    const QRect client = contentsRect();
    // The bar is inset 20 pixels on each side, sits 26 pixels below the client top and is 18 high;
    // resizeEvent puts the status line beneath it at 54.
    return QRect(client.left() + 20, client.top() + 26, client.width() - 40, 18);
}

void CUploadDlg::onProgress(int progress, int speed)
{
    // Progress still queued when the upload ends is dropped, so it cannot overwrite the final
    // text.
    if (ended_)
        return;
    // Progress is in hundredths of a percent, clamped to 0..10000: 5000 means the bar is half
    // filled.
    progress_ = std::clamp(progress, 0, 10000);
    text_->setText(UploadProgressText(speed, progress_));
    update();
    emit progressChanged(progress_);
}

void CUploadDlg::onEnd(const Result& result)
{
    ended_ = true;
    if (result.outcome == UploadFailed)
        platform::messageBox(result.failureBox, kUploadCaption, platform::MB_OK, this);
    if (result.outcome == UploadSucceeded) {
        // uploaded is emitted while the compose window is still inside exec, before the close
        // below.
        emit uploaded(job_->request.localPath, job_->request.storedName);
        progress_ = 10000;
        text_->setText(kUploadDoneText);
        emit progressChanged(progress_);
    }
    // The window closes with Accepted only on success. It calls done directly, because reject here
    // only asks whether to stop.
    SkinnedDialog::done(result.outcome == UploadSucceeded ? Accepted : Rejected);
}

void CUploadDlg::stop(Job& job)
{
    job.info.stop = 1;
    job.put.Close();
}

void CUploadDlg::reject()
{
    if (ended_ || stopping_)
        return;
    if (platform::messageBox(kUploadStopQuestion, kUploadCaption, platform::MB_OKCANCEL, this) != platform::IDOK)
        return;
    if (ended_)
        return;  // the upload ended while the question was open
    // stopping_ keeps a second close from asking again. The window stays open until the task ends
    // and onEnd closes it.
    stopping_ = true;
    stop(*job_);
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
    // The fill covers the bar's width less 2 pixels of inset on each side, in proportion to
    // progress_. For example, a bar 340 wide is adjusted to 339, and at 2500 it fills 335 × 0.25 =
    // 83.75 pixels.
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
