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
    template <typename... Args>
    explicit WidgetPage(QWidget* parent, Args&... args)
        : page_(new Page(args..., parent, QRect(0, 30, parent->width(), parent->height() - 30)))
    {
    }
    QWidget* pageWidget() override { return page_; }
    void closePage() override
    {
        if constexpr (requires(Page& p) { p.Close(); })
            page_->Close();
    }

private:
    Page* page_;  // owned by the main window as its child
};

}  // namespace

MainPageFactories makeMainPages()
{
    MainPageFactories pages;
    pages.messaging = [](session::Session& session, QWidget* parent) {
        return std::make_unique<CHomeComDlg>(session, parent);
    };
    pages.statistics = [](session::Session& session, QWidget* parent) {
        return std::make_unique<WidgetPage<CMasterManageDlg>>(parent, session);
    };
    pages.notices = [](session::Session& session, QWidget* parent) {
        const QString webHost = session.data().WebHost;
        return std::make_unique<WidgetPage<CNoticeDlg>>(parent, webHost);
    };
    return pages;
}
