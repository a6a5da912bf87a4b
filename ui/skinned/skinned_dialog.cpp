/*
 * Wraps a QDialog in the skin library: the constructor fills a skin record from the Look and
 * applies the frame pictures. unskin undoes and frees that record once, whichever of done or the
 * destructor comes first. Before its first showing, setVisible centres the dialog over a visible
 * owner or on the primary screen's work area. paintEvent composes the client area off-screen and
 * then writes the title in the caption band.
 */
#include "ui/skinned/skinned_dialog.h"

#include "ui/controls/skin_image.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>

QString skinPath(const QString& programDirectory, const QString& picture)
{
    // programDirectory is joined without a separator, so it is expected to end with one.
    return programDirectory + QStringLiteral("skin/") + picture;
}

SkinnedDialog::SkinnedDialog(QWidget* parent, const Look& look, const QString& programDirectory)
    : QDialog(parent), look_(look), programDirectory_(programDirectory)
{
    setWindowTitle(QStringLiteral("Lumaqi-园长端"));
    skin_ = CreateSkinDlgInfo();
    skin_->window = this;
    skin_->captionHeight = look.captionHeight;
    skin_->minWidth = look.minWidth;
    skin_->minHeight = look.minHeight;
    skin_->fillColour = 0x00FBFCF2;  // RGB(242,252,251)
    SetSkin(skin_, skinPath(programDirectory, QStringLiteral("bk.png")),
            skinPath(programDirectory, QStringLiteral("system_button.png")));
    SkinDlg(skin_);
}

QString SkinnedDialog::skinPicture(const QString& picture) const
{
    return skinPath(programDirectory_, picture);
}

SkinnedDialog::~SkinnedDialog()
{
    unskin();
}

void SkinnedDialog::setVisible(bool visible)
{
    // Placement happens only on the first showing and only when no explicit move set WA_Moved, so
    // a position set in code is kept.
    if (visible && !isVisible() && !testAttribute(Qt::WA_Moved)) {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        // A hidden owner gives no useful geometry, so the dialog falls back to the primary screen.
        if (owner && !owner->isVisible())
            owner = nullptr;
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        // With no screen the rect is empty and fails isValid, and the position is left alone.
        const QRect area = owner ? owner->frameGeometry() : screen ? screen->availableGeometry() : QRect();
        if (area.isValid()) {
            QRect place(QPoint(), size());
            // For example, a 562 x 450 dialog on a 1920 x 1040 work area at the origin is centred
            // at (959, 519), which gives a top-left of (679, 295).
            place.moveCenter(area.center());
            move(place.topLeft());
        }
    }
    QDialog::setVisible(visible);
}

void SkinnedDialog::done(int result)
{
    // Unskinning happens while the window still exists. Since skin_ is then null, the destructor's
    // later call does nothing.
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
    QImage canvas = deviceCanvas(client.size(), devicePixelRatio());
    canvas.fill(QColor(242, 252, 251));
    QPainter p(&canvas);
    if (skin_ && skin_->frame && !skin_->frame->isNull())
        p.drawImage(QPoint(0, 0), *skin_->frame, skinSourceRect(*skin_->frame, client));
    // A white veil at veilAlpha covers the frame picture, except for unveiledBottom pixels at the
    // bottom.
    p.fillRect(QRect(0, 0, client.width(), client.height() - look_.unveiledBottom), QColor(255, 255, 255, look_.veilAlpha));
    p.end();
    QPainter window(this);
    window.drawImage(client.topLeft(), canvas);
    // the frame picture carries no words: each dialog writes its own title beside the emblem
    window.setFont(captionFont());
    window.setPen(QColor(0, 92, 110));
    window.drawText(captionTextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    window.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, captionTextRect().width()));
}

QRect SkinnedDialog::captionTextRect() const
{
    // right of the emblem, left of the caption buttons
    constexpr int kLeft = 32;
    // Three caption buttons of 28 pixels plus an 8-pixel margin make 92, so a 562-wide window
    // leaves 438 pixels for the title; qMax keeps narrow windows at 0.
    constexpr int kButtons = 3 * 28 + 8;
    return QRect(kLeft, 2, qMax(0, width() - kLeft - kButtons), 22);
}

QFont SkinnedDialog::captionFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}
