#pragma once
// The proxy settings dialog: kind, address, port, user and password; a live test through the
// proxy entered; saving into the session and the Login row.
#include "session/session.h"
#include "ui/skinned/skinned_dialog.h"
#include "ui/skinned/watched_task.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CProxysetdlg : public SkinnedDialog {
    Q_OBJECT
public:
    enum ControlId { IdKind = 1088, IdAddress = 1089, IdPort = 1091, IdUser = 1090, IdPassword = 1086, IdSave = 1093 };

    explicit CProxysetdlg(session::Session& session, QWidget* parent = nullptr);
    // Ends a running test first.
    ~CProxysetdlg() override;

    // The sorted list shows http(CONNET), http(GET), socks5, 不使用代理: positions 0..3 stand
    // for kinds 1, 2, 3, 0.
    static int kindOfPosition(int position);
    static int positionOfKind(int kind);

    bool testRunning() const;

private:
    void OnSelectionChanged(int position);
    void OnTest();
    void onTestFinished(bool usable);
    void OnSave();
    void showValues(bool saved);

    session::Session& session_;
    QComboBox* kind_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* port_edit_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* test_ = nullptr;
    WatchedTask<bool> testTask_{this};
};
