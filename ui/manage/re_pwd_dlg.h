#pragma once
// The change-password dialog: user name, current password, the new one twice; checked here,
// then changed on the service, on a worker thread the dialog owns.
#include "core/login/password_change.h"
#include "net/web_method.h"
#include "ui/skinned/skinned_dialog.h"
#include "ui/skinned/watched_task.h"

#include <memory>
#include <utility>

class CSkinButton;
class QLineEdit;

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

    ServiceEndpoint endpoint_;
    QLineEdit* user_ = nullptr;
    QLineEdit* old_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* again_ = nullptr;
    CSkinButton* ok_ = nullptr;
    using Changed = std::pair<PasswordChange, QString>;
    WatchedTask<Changed> change_{this};
};
