#include "app/main_pages.h"

#include "ui/manage/master_manage_dlg.h"
#include "ui/manage/notice_dlg.h"
#include "session/session.h"
#include "ui/messaging/home_com_dlg.h"

namespace {

// A page widget that is not itself a MainPage; the main window places it before showing it.
template <typename Page>
class WidgetPage : public MainPage {
public:
    explicit WidgetPage(QWidget* parent) : page_(new Page(parent, QRect(0, 30, parent->width(), parent->height() - 30))) {}
    QWidget* pageWidget() override { return page_; }
    void closePage() override
    {
        if constexpr (requires(Page& p) { p.Close(); })
            page_->Close();
    }

private:
    Page* page_;  // owned by the main window as its child
};

// The session the messaging page reads, as sign-in left it when the main window opens.
session::Session& messagingSession()
{
    static session::Session session;
    session.update([](session::SessionData& data) { data = session::state(); });
    return session;
}

}  // namespace

MainPageFactories makeMainPages()
{
    MainPageFactories pages;
    pages.messaging = [](QWidget* parent) { return std::make_unique<CHomeComDlg>(messagingSession(), parent); };
    pages.statistics = [](QWidget* parent) { return std::make_unique<WidgetPage<CMasterManageDlg>>(parent); };
    pages.notices = [](QWidget* parent) { return std::make_unique<WidgetPage<CNoticeDlg>>(parent); };
    return pages;
}
