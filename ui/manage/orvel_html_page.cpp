#include "ui/manage/orvel_html_page.h"

#include "platform/message_box.h"
#include "ui/manage/web_addresses.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

namespace {
constexpr unsigned kIconQuestion = 0x20;
}

COrvelHtmlPage::COrvelHtmlPage(QWebEngineProfile* profile, MessageHandler showMessage, QObject* parent)
    : QWebEnginePage(profile, parent), showMessage_(std::move(showMessage))
{
}

QString COrvelHtmlPage::standardCaption()
{
    return QStringLiteral("来自网页的消息");
}

QWebEngineProfile* COrvelHtmlPage::sharedProfile()
{
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

void COrvelHtmlPage::javaScriptAlert(const QUrl&, const QString& msg)
{
    showMessage_(msg, standardCaption(), platform::MB_OK | platform::MB_ICONWARNING);
}

bool COrvelHtmlPage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    return showMessage_(msg, standardCaption(), platform::MB_OKCANCEL | kIconQuestion) == platform::IDOK;
}

bool COrvelHtmlPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (IsOnWebHost(url))
        return true;
    // frames the page builds itself hold no address of their own
    return !isMainFrame && url.scheme() == QLatin1String("about");
}
