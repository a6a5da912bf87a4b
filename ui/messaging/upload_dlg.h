#pragma once
// The upload window: sends one attachment to the file host on a watched task, with a progress
// bar and the speed, and tells the compose window when the file is stored.
#include "core/messaging/attachment_upload.h"
#include "ui/skinned/skinned_dialog.h"
#include "ui/skinned/watched_task.h"

#include <memory>

class QLabel;

class CUploadDlg : public SkinnedDialog {
    Q_OBJECT
public:
    // proxy: the session's proxy values, which the upload goes through.
    CUploadDlg(const QString& programDirectory, const QString& address, const QString& localPath, const QString& storedName,
               const ServiceEndpoint& proxy, QWidget* parent = nullptr);
    // A window closed before the upload ended stops the transfer and waits for the task.
    ~CUploadDlg() override;

    int progress() const { return progress_; }  // hundredths of a percent
    QString statusText() const;
    bool stopping() const { return stopping_; }

    // The close button and Esc: "上传附件停止" asks first; on OK the upload is stopped and the
    // window closes when the task ends.
    void reject() override;

signals:
    void progressChanged(int progress);
    // The host stored the file: the compose window lists it.
    void uploaded(const QString& localPath, const QString& storedName);
    // From the upload task, queued to the window.
    void transferProgress(int progress, int speed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Job;
    struct Result {
        messaging::UploadOutcome outcome = messaging::UploadFailed;
        QString failureBox;
    };
    void onProgress(int progress, int speed);
    void onEnd(const Result& result);
    // Any thread: the transfer ends as stopped.
    static void stop(Job& job);
    QRect barRect() const;

    std::shared_ptr<Job> job_;
    WatchedTask<Result> task_{this};
    QLabel* text_;
    int progress_ = 0;
    bool stopping_ = false;
    bool ended_ = false;
};
