#pragma once
// The seam between the main window and its three pages. Each page dialog implements MainPage;
// the application hands the main window one factory per page. A page without a factory shows
// as an empty area.
//
//   MainPageFactories pages;
//   pages.statistics = [](session::Session& s, QWidget* parent) { return std::make_unique<...>(s, parent); };
//   CPondmereDlg dlg(session, std::move(pages));
//
// A page widget with a signal statusText(QString,int) has it shown in the status line. A page made
// as a QDialog keeps Enter and Esc from accepting or rejecting it: that would hide the page, not
// end the program.
#include <QWidget>
#include <functional>
#include <memory>

class MainPage {
public:
    virtual ~MainPage() = default;

    // The page's dialog, a child of the main window.
    virtual QWidget* pageWidget() = 0;

    // Hides the page when another is shown; pages with sub-pages hide those the same way.
    virtual void hidePage()
    {
        pageWidget()->setGeometry(0, 0, 1, 1);
        pageWidget()->hide();
    }

    // The page's close operation at exit, before it is deleted: ends its worker.
    virtual void closePage() {}

    // The new-message popup was clicked (the messaging page shows its inbox).
    virtual void showInbox() {}
};

namespace session {
class Session;
}

using MainPageFactory = std::function<std::unique_ptr<MainPage>(session::Session& session, QWidget* parent)>;

struct MainPageFactories {
    MainPageFactory messaging;   // CHomeComDlg
    MainPageFactory statistics;  // CMasterManageDlg
    MainPageFactory notices;     // CNoticeDlg
};
