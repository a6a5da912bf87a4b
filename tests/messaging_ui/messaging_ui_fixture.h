#pragma once
// What the messaging windows reach outside themselves, recorded for tests: the status line, the
// main window, message boxes; the session; and a program directory with the default skin.
#include "ui/skinned/message_box.h"
#include "session/session.h"

#include <QObject>
#include <QStringList>
#include <memory>

class CSendMsgDlg;
class DemoService;
class MessagingDir;

class WindowsProbe : public QObject {
    Q_OBJECT
public:
    WindowsProbe();
    ~WindowsProbe() override;

    // Takes a window's statusText(QString,int) and showInboxRequested() as the main window does.
    void watch(QObject* window);
    // Takes over the sends the compose window starts, as the list page does, and their texts.
    void adoptSends(CSendMsgDlg& compose);

    // The status texts as "text/ms".
    QStringList statuses() const { return statuses_; }
    int showInboxCount() const { return showInbox_; }
    // Message boxes as "caption\ttext".
    QStringList boxes() const { return boxes_; }
    void clear();

private slots:
    void onStatusText(const QString& text, int displayMs);
    void onShowInbox() { ++showInbox_; }

private:
    QStringList statuses_;
    QStringList boxes_;
    int showInbox_ = 0;
    // the status line the pages outside messaging still write to
    platform::MessageBoxHandler previous_;
};

// The test program's session, as the application owns one.
session::Session& TestSession();

// Copies the built skin pictures into the program directory.
void InstallSkin(const QString& programDirectory);

// A fresh program directory with the default skin, signed in as the sample principal against the
// demo service (uploads going to it too), as the windows find TestSession() once the login window
// closes.
// Null with the reason in failure when the directory or the sign-in failed.
std::unique_ptr<MessagingDir> SignedInMessagingDir(const DemoService& service, QString& failure);

// Saves a picture of the widget when PONDMERE_SCREENSHOT_DIR names a folder.
void SaveScreenshot(class QWidget* widget, const QString& name);
