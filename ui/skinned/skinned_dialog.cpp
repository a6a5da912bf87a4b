#include "ui/skinned/skinned_dialog.h"

#include "app/shared_state.h"

#include <QPainter>

QString skinPath(const QString& picture)
{
    return app::state().ProgramDirectory + QStringLiteral("skin/") + picture;
}

SkinnedDialog::SkinnedDialog(QWidget* parent, const Look& look) : QDialog(parent), look_(look)
{
    setWindowTitle(QStringLiteral("Lumaqi-园长端"));
    skin_ = CreateSkinDlgInfo();
    skin_->window = this;
    skin_->captionHeight = look.captionHeight;
    skin_->minWidth = look.minWidth;
    skin_->minHeight = look.minHeight;
    skin_->fillColour = 0x00FBFCF2;  // RGB(242,252,251)
    SetSkin(skin_, skinPath(QStringLiteral("bk.png")), skinPath(QStringLiteral("system_button.png")));
    SkinDlg(skin_);
}

SkinnedDialog::~SkinnedDialog()
{
    unskin();
}

void SkinnedDialog::done(int result)
{
    unskin();
    QDialog::done(result);
}

void SkinnedDialog::unskin()
{
    if (!skin_)
        return;
    UnSkinDlg(skin_);
    DestroySkinDlgInfo(skin_);
    skin_ = nullptr;
}

void SkinnedDialog::paintEvent(QPaintEvent*)
{
    // drawn off-screen first, as the frame is
    const QRect client = contentsRect();
    QImage canvas(client.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(242, 252, 251));
    QPainter p(&canvas);
    if (skin_ && skin_->frame && !skin_->frame->isNull())
        p.drawImage(QPoint(0, 0), *skin_->frame, client);
    p.fillRect(QRect(0, 0, client.width(), client.height() - look_.unveiledBottom), QColor(255, 255, 255, look_.veilAlpha));
    p.end();
    QPainter(this).drawImage(client.topLeft(), canvas);
}
