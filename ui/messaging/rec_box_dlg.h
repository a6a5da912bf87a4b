#pragma once
// The inbox: messages in which the signed-in principal is a receiver. It fetches on "接收" and,
// when main.ini asks for it, every 30 seconds, and announces unread messages with the popup.
#include "ui/messaging/msg_list_page.h"
#include "ui/messaging/notify_dlg.h"

#include <QPointer>

class CRecBoxDlg : public CMsgListPage {
    Q_OBJECT
public:
    CRecBoxDlg(session::Session& session, QWidget* parent);
    ~CRecBoxDlg() override;

    // The inbox that is open now, or null.
    static CRecBoxDlg* current();

    void ClosePage() override;
    bool showPopup() const { return showPopup_; }
    bool autoFetch() const { return autoFetch_; }
    CNotifyDlg* popup() const { return popup_; }

signals:
    // The popup's buttons: bring the inbox forward.
    void showInboxRequested();

public slots:
    // "接收": no popup for what this fetch brings; the automatic timer stops until it stores.
    void Receive();

protected:
    void AddButtons(QHBoxLayout* top, QHBoxLayout* filter) override;
    void AddRowActions(QMenu& menu, bool rowSelected) override;
    void AdjustFetchOptions(messaging::MessageFetcher::Options& options) override;
    void OnDataStored() override;
    bool CountsUnannounced() const override { return showPopup_; }
    void Announce(const QString& count) override;

private:
    bool autoFetch_ = false;
    bool showPopup_ = true;
    QPointer<CNotifyDlg> popup_;
};
