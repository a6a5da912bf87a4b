#pragma once
// The change-password dialog: user name, current password, the new one twice; checked here,
// then changed on the service, on a worker thread the dialog owns.
#include "core/login/password_change.h"
#include "net/web_method.h"
#include "ui/skinned/skinned_dialog.h"

#include <memory>

class CSkinButton;
class QLineEdit;
class QThread;

class CRePwdDlg : public SkinnedDialog {
    Q_OBJECT
public:
    enum ControlId { IdUser = 1083, IdOld = 1084, IdNew = 1085, IdAgain = 1086 };

    // endpoint: the service (and proxy) the change goes to.
    CRePwdDlg(const QString& programDirectory, ServiceEndpoint endpoint, QWidget* parent = nullptr);
    ~CRePwdDlg() override;

    bool changeRunning() const;
    void done(int result) override;

private:
    void OnOK();
    void onChanged(PasswordChange outcome, const QString& error);
    void finishWorker();

    ServiceEndpoint endpoint_;
    QLineEdit* user_ = nullptr;
    QLineEdit* old_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* again_ = nullptr;
    CSkinButton* ok_ = nullptr;
    std::shared_ptr<CSocketWebservice> client_;
    QThread* worker_ = nullptr;
    bool closing_ = false;  // a result arriving now belongs to a call the user walked away from
};
