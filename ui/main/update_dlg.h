#pragma once
// "更新框": the modal window of a major update, in the painted frame. It shows one status text
// over a busy bar; closing it is its cancel command, which ends the program.
#include "ui/skinned/skinned_dialog.h"

class QLineEdit;
class QProgressBar;

class CUpdateDlg : public SkinnedDialog {
    Q_OBJECT
public:
    explicit CUpdateDlg(const QString& programDirectory, QWidget* parent = nullptr);

    void SetStatusText(const QString& text);
    QString statusText() const;
    // Whether the busy bar moves: it stops once the download has ended without handing over.
    void SetBusy(bool busy);
    bool busy() const;

private:
    QLineEdit* status_;
    QProgressBar* busy_;
};
