#pragma once
// The updater's window: a fixed text while the worker installs the update; it cannot be closed.
#include "updater/install_steps.h"

#include <QDialog>
#include <memory>

class QThread;

class CUpdaterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUpdaterDlg(QString programDirectory, QWidget* parent = nullptr);
    ~CUpdaterDlg() override;

    // Stops the client, copies and cleans up on a worker thread; then, back on this thread,
    // records the version, starts the client and ends the dialog (accepted).
    void startWorker();

    void reject() override;  // Escape: ignored

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onFilesInPlace(const updater::InstallVersions& versions);

    QString programDirectory_;
    std::unique_ptr<QThread> worker_;
};
