#pragma once
// The change-password dialog: user name, current password, the new one twice; checked here,
// then changed on the service.
#include "core/login/password_change.h"
#include "platform/message_port.h"
#include "ui/skinned/skinned_dialog.h"

#include <memory>

class CSkinButton;
class QLineEdit;
class QThread;

class CRePwdDlg : public SkinnedDialog {
    Q_OBJECT
public:
    enum ControlId { IdUser = 1083, IdOld = 1084, IdNew = 1085, IdAgain = 1086 };

    explicit CRePwdDlg(QWidget* parent = nullptr);
    ~CRePwdDlg() override;

    bool changeRunning() const;
    void done(int result) override;

private:
    platform::LRESULT onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void OnOK();
    void finishWorker();

    platform::MessagePort port_;
    QLineEdit* user_ = nullptr;
    QLineEdit* old_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* again_ = nullptr;
    CSkinButton* ok_ = nullptr;
    std::shared_ptr<CSocketWebservice> client_;
    QThread* worker_ = nullptr;
    bool closing_ = false;  // a result arriving now belongs to a call the user walked away from
    PasswordChange outcome_ = PasswordChange::CallFailed;
    QString error_;
};
