#pragma once
// Small pieces the messaging windows share: the skinned push button and the two places where a window reaches the desktop (picking a file,
// opening an attachment), which tests replace.
#include <QString>
#include <functional>

class CSkinButton;
class QWidget;

// A push button on the skin's button pictures (programDirectory + "skin/"), with the caption as
// its object name.
CSkinButton* MakeMessagingButton(const QString& programDirectory, const QString& caption, QWidget* parent, int width,
                                 int height = 24);

// Asks the user for one existing file to attach; empty when cancelled.
using AttachmentFilePicker = std::function<QString(QWidget* parent)>;
QString PickAttachmentFile(QWidget* parent);
// Returns the previous picker; an empty picker restores the file dialog.
AttachmentFilePicker SetAttachmentFilePicker(AttachmentFilePicker picker);

// Opens an attachment's address with the desktop's handler.
using AttachmentOpener = std::function<bool(const QString& url)>;
bool OpenAttachment(const QString& url);
AttachmentOpener SetAttachmentOpener(AttachmentOpener opener);
