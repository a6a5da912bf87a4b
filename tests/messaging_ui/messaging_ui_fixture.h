#pragma once
// What the messaging windows reach outside themselves, recorded for tests: the status line, the
// main window, message boxes; and a program directory with the default skin.
#include "ui/skinned/message_box.h"
#include "platform/message_port.h"

#include <QStringList>
#include <memory>

class DemoService;
class MessagingDir;

class WindowsProbe {
public:
    WindowsProbe();
    ~WindowsProbe();

    // The status texts as "text/ms".
    QStringList statuses() const { return statuses_; }
    int showInboxCount() const { return showInbox_; }
    // Message boxes as "caption\ttext".
    QStringList boxes() const { return boxes_; }
    void clear();

private:
    QStringList statuses_;
    QStringList boxes_;
    int showInbox_ = 0;
    std::unique_ptr<platform::MessagePort> statusLine_;
    std::unique_ptr<platform::MessagePort> mainWindow_;
    platform::MessageBoxHandler previous_;
};

// Copies the built skin pictures into the program directory.
void InstallSkin(const QString& programDirectory);

// A fresh program directory with the default skin, signed in as the sample principal against the
// demo service (uploads going to it too), as the windows find it once the login window closes.
// Null with the reason in failure when the directory or the sign-in failed.
std::unique_ptr<MessagingDir> SignedInMessagingDir(const DemoService& service, QString& failure);

// Saves a picture of the widget when PONDMERE_SCREENSHOT_DIR names a folder.
void SaveScreenshot(class QWidget* widget, const QString& name);
