/*
 * Makes the web engine's script alerts and confirms go through the message handler given at
 * construction, and holds navigation and certificates to the site that setSite last recorded.
 * Certificate errors are decided here rather than by the engine: CertificateProblem checks the
 * site first and then the DER chain with http::verifyCertificateChain, and a refusal is reported
 * through the connection settings when they carry a reporter. Every page uses the one profile from
 * sharedProfile, made on first use and owned by the application object.
 */
#include "ui/manage/orvel_html_page.h"

#include "http/connection_settings.h"
#include "http/tls_trust.h"
#include "ui/skinned/message_box.h"
#include "ui/manage/web_addresses.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>

namespace {
constexpr unsigned kIconQuestion = 0x20;
}

COrvelHtmlPage::COrvelHtmlPage(QWebEngineProfile* profile, MessageHandler showMessage, QObject* parent)
    : QWebEnginePage(profile, parent), showMessage_(std::move(showMessage))
{
    // Connected at construction so that each certificate error of this page reaches
    // checkCertificate.
    connect(this, &QWebEnginePage::certificateError, this, &COrvelHtmlPage::checkCertificate);
}

void COrvelHtmlPage::checkCertificate(const QWebEngineCertificateError& error)
{
    // The browser knows only the system's authorities; the client's own check also trusts the
    // configured bundle, and decides alone.
    QWebEngineCertificateError decision = error;
    // An empty answer means the chain is accepted; any other text is both the reason for rejecting
    // and the message passed to the refusal reporter.
    const QString problem = CertificateProblem(site_, error.url(), error.certificateChain());
    if (problem.isEmpty()) {
        decision.acceptCertificate();
        return;
    }
    decision.rejectCertificate();
    // The reporter is optional: when reportRefusal is not set, the rejection happens without any
    // report.
    if (const http::ConnectionSettings settings = http::connectionSettings(); settings.reportRefusal)
        settings.reportRefusal(QStringLiteral("服务器证书验证失败：") + problem, error.url().toString());
}

QString COrvelHtmlPage::CertificateProblem(const QUrl& site, const QUrl& url, const QList<QSslCertificate>& chain)
{
    // The site is checked before the chain, so a page off the site is refused even when its
    // certificate would verify.
    if (!IsSameSite(site, url))
        return QStringLiteral("不是本程序的网页地址");
    // The chain goes on as DER bytes in the order the engine gave it, with the URL's host as the
    // name to match.
    QList<QByteArray> der;
    for (const QSslCertificate& certificate : chain)
        der.append(certificate.toDer());
    return http::verifyCertificateChain(der, url.host());
}

QString COrvelHtmlPage::standardCaption()
{
    return QStringLiteral("来自网页的消息");
}

QWebEngineProfile* COrvelHtmlPage::sharedProfile()
{
    // Built once, on the first call, as a child of the application object so it lives until the
    // application ends; every later call returns the same profile.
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
    // True only when the handler returns IDOK; Cancel, closing the box or any other return value
    // count as a refusal.
    return showMessage_(msg, standardCaption(), platform::MB_OKCANCEL | kIconQuestion) == platform::IDOK;
}

bool COrvelHtmlPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // Any address that IsSameSite accepts against the last Navigate target may load, in the main
    // frame or a subframe; everything else is refused, except about: addresses in subframes.
    if (IsSameSite(site_, url))
        return true;
    // frames the page builds itself hold no address of their own
    return !isMainFrame && url.scheme() == QLatin1String("about");
}
