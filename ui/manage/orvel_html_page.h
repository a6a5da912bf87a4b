#pragma once
// The page behind COrvelHtmlView: script alerts and confirms as the program's message boxes,
// and navigation kept on the web host.
#include <QList>
#include <QSslCertificate>
#include <QWebEnginePage>

#include <functional>

class COrvelHtmlPage : public QWebEnginePage {
    Q_OBJECT
public:
    // Shows a script message and returns the button pressed: (text, the browser's caption, style).
    using MessageHandler = std::function<int(const QString&, const QString&, unsigned)>;

    COrvelHtmlPage(QWebEngineProfile* profile, MessageHandler showMessage, QObject* parent);

    // The caption the browser gives its own script message boxes.
    static QString standardCaption();

    // The program's pages share one profile that keeps nothing on disk and caches nothing, so
    // a reload always asks the web host again.
    static QWebEngineProfile* sharedProfile();

    // The page keeps to the scheme, host and port of the address the program last sent it to.
    void setSite(const QUrl& site) { site_ = site; }

    // Why the certificate chain a page on url showed is refused; empty when the page is on
    // site and the chain holds against the connections' trust (configured bundle included).
    static QString CertificateProblem(const QUrl& site, const QUrl& url, const QList<QSslCertificate>& chain);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void checkCertificate(const QWebEngineCertificateError& error);

    MessageHandler showMessage_;
    QUrl site_;
};
