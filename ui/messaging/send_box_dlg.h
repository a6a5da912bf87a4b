#pragma once
// The outbox: messages the signed-in principal sent, each listed once with all its receivers.
#include "ui/messaging/msg_list_page.h"

class CSendBoxDlg : public CMsgListPage {
    Q_OBJECT
public:
    CSendBoxDlg(session::Session& session, QWidget* parent);
    ~CSendBoxDlg() override;

    // The outbox that is open now, or null.
    static CSendBoxDlg* current();

protected:
    void AddButtons(QHBoxLayout* top, QHBoxLayout* filter) override;
    void AddRowActions(QMenu& menu, bool rowSelected) override;
};
