#pragma once
// The login window: the last account, user name and password, sign-in on a worker thread,
// then the account, garden, classes, teachers and children stored and committed into the session.
#include "core/login/login_job.h"
#include "ui/skinned/watched_task.h"

#include <QDialog>
#include <QImage>
#include <memory>

class CSkinButton;
class CLinkLabel;
class QCheckBox;
class QLabel;
class QLineEdit;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        IdLogin = 1, IdClose = 2, IdMinimize = 3, IdUser = 1001, IdPassword = 1002, IdStatus = 1005,
        IdRemember = 1006, IdLink = 1084, IdProxy = 1095, IdChangePassword = 1096,
    };

    explicit CLoginDlg(session::Session& session, QWidget* parent = nullptr);
    // Ends a running sign-in first.
    ~CLoginDlg() override;

    // False when the saved settings could not be read: "读取配置信息失败" was shown and the
    // program is to end.
    bool OnInitDialog();

    QString gardenName() const { return gardenName_; }
    bool loginRunning() const;
    void OnLogin();
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnLoginResult(const LoginOutcome& outcome);
    void OnChangePassword();
    void OnProxySettings();
    void OnRememberClicked();
    void setStatus(const QString& text);
    void noteStoreUnavailable();
    void shapeWindow();
    void finishWorker();
    QString skinFile(const char* name) const;

    session::Session& session_;
    QImage background_;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QLabel* status_ = nullptr;
    CSkinButton* login_ = nullptr;
    WatchedTask<LoginOutcome> signIn_{this};
    bool storeNoteShown_ = false;
    QString gardenName_;  // drawn on the picture; taken from the session only between sign-ins
};
