#pragma once
// The login window: the last account, user name and password, sign-in on a worker thread,
// then the account, garden, classes, teachers and children stored and in the shared state.
#include "core/login/login_job.h"
#include "platform/message_port.h"

#include <QDialog>
#include <QImage>
#include <memory>

class CSkinButton;
class CLinkLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QThread;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        IdLogin = 1, IdClose = 2, IdMinimize = 3, IdUser = 1001, IdPassword = 1002, IdStatus = 1005,
        IdRemember = 1006, IdLink = 1084, IdProxy = 1095, IdChangePassword = 1096,
    };

    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

    // False when the saved settings could not be read: "读取配置信息失败" was shown and the
    // program is to end.
    bool OnInitDialog();

    platform::WindowHandle handle() const { return port_.handle(); }
    QString gardenName() const { return gardenName_; }
    bool loginRunning() const;
    void OnLogin();
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::LRESULT onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void OnLoginResult(platform::WPARAM wParam);
    void OnChangePassword();
    void OnProxySettings();
    void OnRememberClicked();
    void setStatus(const QString& text);
    void noteStoreUnavailable();
    void shapeWindow();
    void finishWorker();

    platform::MessagePort port_;
    QImage background_;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QLabel* status_ = nullptr;
    CSkinButton* login_ = nullptr;
    std::shared_ptr<LoginAttempt> attempt_;
    QThread* worker_ = nullptr;
    bool storeNoteShown_ = false;
    QString gardenName_;  // drawn on the picture; taken from the shared state only between sign-ins
};
