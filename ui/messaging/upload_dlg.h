#pragma once
// The upload window: sends one attachment to the file host on a worker, with a progress bar
// and the speed, and tells the compose window when the file is stored.
#include "platform/message_port.h"
#include "ui/skinned/skinned_dialog.h"

#include <memory>
#include <thread>

class QLabel;

class CUploadDlg : public SkinnedDialog {
    Q_OBJECT
public:
    CUploadDlg(const QString& address, const QString& localPath, const QString& storedName,
               platform::WindowHandle composer, QWidget* parent = nullptr);
    ~CUploadDlg() override;

    platform::WindowHandle handle() const { return port_.handle(); }
    int progress() const { return progress_; }  // hundredths of a percent
    QString statusText() const;
    bool stopping() const { return stopping_; }

    // The close button and Esc: "上传附件停止" asks first; on OK the upload is stopped and the
    // window closes when the worker reports.
    void reject() override;

signals:
    void progressChanged(int progress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Job;
    platform::LRESULT onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void onEnd(int outcome);
    QRect barRect() const;

    platform::MessagePort port_;
    platform::WindowHandle composer_;
    std::shared_ptr<Job> job_;
    std::thread worker_;
    QLabel* text_;
    int progress_ = 0;
    bool stopping_ = false;
    bool ended_ = false;
};
