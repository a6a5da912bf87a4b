#pragma once
// The updater's window: a fixed text while the worker installs the update; it cannot be closed.
#include "platform/message_port.h"
#include "updater/install_steps.h"

#include <QDialog>
#include <thread>

class CUpdaterDlg : public QDialog {
    Q_OBJECT
public:
    // Posted by the worker once the files are in place.
    static constexpr unsigned WM_FILES_IN_PLACE = platform::WM_USER + 1;

    explicit CUpdaterDlg(QString programDirectory, QWidget* parent = nullptr);
    ~CUpdaterDlg() override;

    // Stops the client, copies and cleans up on a worker; then records the version, starts the
    // client and ends the dialog (accepted).
    void startWorker();

    void reject() override;  // Escape: ignored

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    platform::LRESULT onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);

    QString programDirectory_;
    updater::InstallVersions versions_;  // written by the worker before it posts
    std::thread worker_;
    platform::MessagePort port_;
};
