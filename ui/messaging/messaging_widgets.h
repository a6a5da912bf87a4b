#pragma once
// Small pieces the messaging windows share: the skinned push button and the two places where a window reaches the desktop (picking a file,
// opening an attachment), which tests replace.
#include "core/messaging/message_sender.h"

#include <QObject>
#include <QString>
#include <functional>

class CSkinButton;
class QWidget;

// A push button on the skin's button pictures (programDirectory + "skin/"), with the caption as
// its object name.
CSkinButton* MakeMessagingButton(const QString& programDirectory, const QString& caption, QWidget* parent, int width,
                                 int height = 24);

// A send goes on when its compose window closes: owner takes it over, passes its status text on
// through status and says sent when it succeeded; EndAdoptedSends ends what owner still carries.
template <class Owner>
void AdoptSend(messaging::MessageSender* sender, Owner* owner, void (Owner::*status)(const QString&, int),
               void (Owner::*sent)())
{
    sender->setParent(owner);
    QObject::connect(sender, &messaging::MessageSender::statusText, owner, status);
    QObject::connect(sender, &messaging::MessageSender::finished, owner, [owner, sent](const messaging::SendResult& r) {
        if (r.ok)
            (owner->*sent)();
    });
}

inline void EndAdoptedSends(QObject* owner)
{
    qDeleteAll(owner->findChildren<messaging::MessageSender*>(Qt::FindDirectChildrenOnly));
}

// Asks the user for one existing file to attach; empty when cancelled.
using AttachmentFilePicker = std::function<QString(QWidget* parent)>;
QString PickAttachmentFile(QWidget* parent);
// Returns the previous picker; an empty picker restores the file dialog.
AttachmentFilePicker SetAttachmentFilePicker(AttachmentFilePicker picker);

// Opens an attachment's address with the desktop's handler.
using AttachmentOpener = std::function<bool(const QString& url)>;
bool OpenAttachment(const QString& url);
AttachmentOpener SetAttachmentOpener(AttachmentOpener opener);
