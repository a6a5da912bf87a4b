/*
 * Builds the shared skinned messaging button and routes the two desktop actions through
 * replaceable hooks. Each hook is a function-local static that starts empty. While a hook is
 * empty, the file dialog or platform::openDocument is used. The setters swap a new hook in and
 * return the old one, so a caller can put it back.
 */
#include "ui/messaging/messaging_widgets.h"

#include "platform/shell.h"
#include "ui/controls/skin_button.h"
#include "ui/skinned/skinned_dialog.h"

#include <QFileDialog>

namespace {

AttachmentFilePicker& picker()
{
    // Created on first use, so the hook exists before any setter or caller touches it.
    static AttachmentFilePicker p;
    return p;
}

AttachmentOpener& opener()
{
    static AttachmentOpener o;
    return o;
}

}  // namespace

CSkinButton* MakeMessagingButton(const QString& programDirectory, const QString& caption, QWidget* parent, int width,
                                 int height)
{
    auto* button = new CSkinButton(caption, parent);
    // Pictures for three button states; the last two image slots are left empty.
    button->setImages(skinPath(programDirectory, QStringLiteral("but_01.bmp")),
                      skinPath(programDirectory, QStringLiteral("but_03.bmp")),
                      skinPath(programDirectory, QStringLiteral("but_02.bmp")), QString(), QString());
    button->setObjectName(caption);
    button->setFixedSize(width, height);
    button->setAutoDefault(false);
    // The buttons never take keyboard focus, and autoDefault is off, so Enter does not press them.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString PickAttachmentFile(QWidget* parent)
{
    if (picker())
        return picker()(parent);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("My Files (*)"));
}

AttachmentFilePicker SetAttachmentFilePicker(AttachmentFilePicker p)
{
    return std::exchange(picker(), std::move(p));
}

bool OpenAttachment(const QString& url)
{
    if (opener())
        return opener()(url);
    return platform::openDocument(url);
}

AttachmentOpener SetAttachmentOpener(AttachmentOpener o)
{
    return std::exchange(opener(), std::move(o));
}
