#pragma once
// The compose window's share of the messaging page's steps (see messaging_steps.h). They act
// on the compose window the page has open.
//   compose            open a new message ("新建"); the window stays open for the next steps
//   check=child|teacher  click the check box of the first child or teacher in the tree
//   text=TEXT          the content; sms / nosms tick or clear "同时发送到手机"
//   attach=FILE        press the attachment button and pick FILE; the upload window's texts are kept
//   send               press "发送"; the next step waits until the send has ended
//   composereport      append "[compose]" with "recipients=", "counter=", "attachments=<n>",
//                      "picked=<how often the file dialog was asked>" and "upload=<texts, | apart>"
//   closecompose       close the compose window
#include <QString>
#include <QStringList>
#include <QWidget>

namespace automation {

class ComposeSteps {
public:
    explicit ComposeSteps(QWidget* mainWindow) : window_(mainWindow) {}

    // False when the step is not one of these.
    bool run(const QString& step, QWidget* listPage, QString& report);
    // No upload or send of the open compose window is running.
    bool idle() const;

private:
    QWidget* window_;
    int picked_ = 0;
    QStringList uploadTexts_;
};

}  // namespace automation
