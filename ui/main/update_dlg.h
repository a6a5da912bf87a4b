#pragma once
// "更新框": the modal window of a major update. It shows one status text; closing it is its
// cancel command, which ends the program.
#include <QDialog>

class QLineEdit;

class CUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUpdateDlg(QWidget* parent = nullptr);

    void SetStatusText(const QString& text);
    QString statusText() const;

private:
    QLineEdit* status_;
};
