/*
 * Builds the fixed-size update window: a note, a read-only status line and a progress bar stacked
 * in a vertical layout inside the skinned frame. The status line is written only through
 * SetStatusText. The bar's range doubles as the busy flag: a 0..0 range animates without showing a
 * share done, while 0..1 at its maximum shows a full, still bar.
 */
#include "ui/main/update_dlg.h"

#include "ui/object_names.h"
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int kCaptionHeight = 30;
constexpr QSize kSize(380, 150);
}  // namespace

CUpdateDlg::CUpdateDlg(const QString& programDirectory, QWidget* parent)
    : SkinnedDialog(parent, Look{kCaptionHeight, kSize.width(), kSize.height(), 200, 0}, programDirectory),
      status_(new QLineEdit(this)),
      busy_(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("更新框"));
    setObjectName(QLatin1String(object_names::kUpdateWindow));
    auto* note = new QLabel(QStringLiteral("发现新版本，更新完成后程序将自动重新启动。"), this);
    note->setStyleSheet(QStringLiteral("color: rgb(0,80,90); background: transparent;"));
    status_->setObjectName(QLatin1String(object_names::kUpdateStatus));
    status_->setReadOnly(true);
    status_->setFocusPolicy(Qt::NoFocus);
    status_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(150,200,204); border-radius: 3px;"
                                          " padding: 0 6px; background: white; color: rgb(0,70,80); }"));
    status_->setFixedHeight(26);
    busy_->setRange(0, 0);  // the download reports no share done: a bar that keeps moving
    busy_->setTextVisible(false);
    busy_->setFixedHeight(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(note);
    layout->addWidget(status_);
    layout->addWidget(busy_);
    layout->addStretch();
    setFixedSize(kSize);
}

void CUpdateDlg::SetStatusText(const QString& text)
{
    status_->setText(text);
}

QString CUpdateDlg::statusText() const
{
    return status_->text();
}

void CUpdateDlg::SetBusy(bool busy)
{
    // busy() reads the state back from the maximum, so this range is the only record of it; for
    // example, SetBusy(false) sets range 0..1 and value 1, and busy() then returns false.
    busy_->setRange(0, busy ? 0 : 1);
    busy_->setValue(busy ? 0 : 1);
}

bool CUpdateDlg::busy() const
{
    return busy_->maximum() == 0;
}
