// The web module's one entry: the views that need the web engine.
#include "ui/manage/demo_view.h"
#include "ui/manage/orvel_html_page.h"
#include "ui/web/web_factory.h"

namespace {

// createHtmlView makes a COrvelHtmlView parented to the caller, createNoticeView makes a
// parentless CDemoView with its address set, and the caption is the page class's own.
class ModuleFactory final : public web::Factory {
public:
    web::HtmlView* createHtmlView(QWidget* parent) const override { return new COrvelHtmlView(parent); }

    web::HtmlView* createNoticeView(const QUrl& address) const override
    {
        auto* view = new CDemoView;
        view->setAddress(address);
        return view;
    }

    QString standardCaption() const override { return COrvelHtmlPage::standardCaption(); }
};

}  // namespace

// Only a caller asking for this same interface version gets the single static factory; any other
// version gets null.
extern "C" Q_DECL_EXPORT const web::Factory* pondmere_web_factory(int version)
{
    static const ModuleFactory factory;
    return version == web::kFactoryVersion ? &factory : nullptr;
}
