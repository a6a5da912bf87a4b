#pragma once
// The interaction history of one class over a date range: a page of the web host into which
// the window writes the class's messages from the local tables, 20 a page, oldest first.
#include "ui/skinned/skinned_dialog.h"

#include <QTimer>

namespace web {
class HtmlView;
}
class CSkinButton;
class QDateEdit;
class QLabel;
class QLineEdit;
namespace session {
class Session;
}

class CMsgSendHisDlg : public SkinnedDialog {
    Q_OBJECT
public:
    static constexpr int kReloadTimerMs = 1000;

    explicit CMsgSendHisDlg(session::Session& session, QWidget* parent = nullptr);

    int classId() const { return classId_; }
    QString className() const { return className_; }
    int currentPage() const { return page_; }
    int pageCount() const { return pageCount_; }
    QString pageText() const;
    web::HtmlView* view() const { return view_; }
    QDateEdit* beginDate() const { return beginDate_; }
    QDateEdit* endDate() const { return endDate_; }
    bool reloadPending() const { return reloadTimer_.isActive(); }
    bool previousEnabled() const;
    bool nextEnabled() const;

public slots:
    // "刷新": navigate to the page of the selected class and dates.
    void ReloadPage();
    // The class at this index of the class list becomes the selected one; the page reloads.
    void SelectClass(int index);
    void PreviousPage();
    void NextPage();
    void GoToPage();

signals:
    // The messages are in the page.
    void filled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void FinishFill();
    void ChooseClass();
    CSkinButton* makeButton(const QString& caption, int width);

    session::Session& session_;
    web::HtmlView* view_;
    QDateEdit* beginDate_;
    QDateEdit* endDate_;
    QLineEdit* classBox_;
    QLabel* pageLabel_;
    QLineEdit* pageBox_;
    CSkinButton* previous_;
    CSkinButton* next_;
    CSkinButton* classButton_ = nullptr;
    QTimer reloadTimer_;
    int classId_ = -1;
    QString className_;
    int page_ = 0;
    int pageCount_ = 0;
};
