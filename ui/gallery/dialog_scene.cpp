// A dialog with the painted frame, as the program's skinned dialogs look.
#include "gallery_sheet.h"
#include "scenes.h"
#include "skinlib/quelm_skin.h"
#include "ui/controls/link_label.h"
#include "ui/controls/skin_button.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Its client area continues the frame under a white veil, the way the proxy dialog paints.
class VeiledDialog : public QDialog {
public:
    SKIN_DLG_INFO* skin = nullptr;

protected:
    // Draws the frame picture's part under the client area, then a white veil of alpha 200 over
    // all but the bottom 26 pixels.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect client = contentsRect();
        // With no skin record or no frame, only the veil is painted.
        if (skin && skin->frame)
            p.drawImage(client.topLeft(), *skin->frame, client);
        p.fillRect(client.adjusted(0, 0, 0, -26), QColor(255, 255, 255, 200));
    }
};

// Grabs the widget and clears every pixel outside its mask to transparent, so a shaped window
// shows its outline; an empty mask returns the grab whole.
QImage masked(QWidget* w)
{
    QImage shot = w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRegion mask = w->mask();
    if (mask.isEmpty())
        return shot;
    QPainter p(&shot);
    // Clear mode makes filled pixels fully transparent whatever the brush.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect& r : QRegion(shot.rect()) - mask)
        p.fillRect(r, Qt::transparent);
    return shot;
}

void hover(QWidget* w, QPoint local)
{
    // A move with no buttons held, to give the frame button under the point its hover look.
    QMouseEvent e(QEvent::MouseMove, local, local, w->mapToGlobal(QPointF(local)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QPoint centreOf(const SKIN_BUTTON& b)
{
    // Integer halving of the destination rectangle's edges.
    return QPoint((b.destination.left + b.destination.right) / 2, (b.destination.top + b.destination.bottom) / 2);
}

void fill(VeiledDialog& dialog)
{
    auto* form = new QFormLayout;
    form->setContentsMargins(40, 24, 40, 8);
    form->setVerticalSpacing(12);
    for (const char* label : {"旧密码：", "新密码：", "确认密码："}) {
        auto* edit = new QLineEdit;
        edit->setEchoMode(QLineEdit::Password);
        edit->setText(QStringLiteral("secret"));
        form->addRow(QString::fromUtf8(label), edit);
    }
    auto* link = new CLinkLabel(QStringLiteral("忘记密码？"));
    link->setAutoFillBackground(false);
    form->addRow(QString(), link);
    auto* ok = new CSkinButton(QStringLiteral("确定"), nullptr);
    const QString dir = skinDirectory();
    ok->setImages(dir + "but_01.bmp", dir + "but_03.bmp", dir + "but_02.bmp", dir + "but_01.bmp", {});
    // Fixing the size keeps the layout from stretching the button away from the picture size that
    // setImages gave it.
    ok->setFixedSize(ok->size());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->setContentsMargins(0, 0, 10, 0);
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 2);
    outer->addLayout(form);
    outer->addStretch();
    outer->addLayout(buttons);
}

}  // namespace

bool renderSkinnedDialog(const QString& directory)
{
    GallerySheet sheet(QStringLiteral("Quelm_Skin"));
    // hovered indexes info->buttons->buttons; -1 sends no move.
    const struct { const char* caption; int captionHeight; Qt::WindowFlags flags; int hovered; } cases[] = {
        {"常态", 30, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, -1},
        {"关闭按钮悬停", 30, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, 2},
        {"最大化按钮悬停", 30, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, 1},
        {"只有关闭按钮，标题高 20", 20, {}, -1},
    };
    for (const auto& c : cases) {
        VeiledDialog dialog;
        // Flags are added to the dialog's own; the last case adds none, leaving only the close
        // button.
        dialog.setWindowFlags(dialog.windowFlags() | c.flags);
        dialog.resize(420, 300);
        SKIN_DLG_INFO* info = CreateSkinDlgInfo();
        info->window = &dialog;
        info->captionHeight = c.captionHeight;
        info->fillColour = 0x00FBFCF2;  // RGB(242,252,251)
        SetSkin(info, skinDirectory() + "bk.png", skinDirectory() + "system_button.png");
        // SkinDlg comes after the window, caption height, fill colour and pictures are set on the
        // record.
        SkinDlg(info);
        // paintEvent reads the frame through this pointer.
        dialog.skin = info;
        fill(dialog);
        dialog.show();
        // Lets the show and the layout settle before the move event and the grab.
        QApplication::processEvents();
        if (c.hovered >= 0)
            hover(&dialog, centreOf(info->buttons->buttons[c.hovered]));
        sheet.add(QString::fromUtf8(c.caption), masked(&dialog));
        // The skin is removed and its record freed at the end of each case, while the dialog still
        // exists.
        UnSkinDlg(info);
        DestroySkinDlgInfo(info);
    }
    return sheet.save(QDir(directory).filePath(QStringLiteral("skinned_dialog.png")));
}
