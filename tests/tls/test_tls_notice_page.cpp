// The notice page on an https web host: it opens when the certificate holds against the trust
// with ca_file; an untrusted, misnamed or expired certificate refuses the page and is reported.
#include "session/session_data.h"
#include "http/connection_settings.h"
#include "tls_fixture.h"
#include "ui/manage/demo_view.h"
#include "ui/manage/notice_dlg.h"
#include "ui/manage/web_addresses.h"
#include "web_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

class TlsNoticePageTest : public QObject {
    Q_OBJECT

    TlsFiles tls_;
    // Reasons passed to the process-wide reportRefusal hook, cleared at the start of each row.
    QStringList refusals_;

private slots:
    void initTestCase()
    {
        QVERIFY(tls_.isValid());
        http::ConnectionSettings settings;
        settings.caFile = tls_.caFile();
        // The settings are global to the process and set once, so every row runs with the same
        // trust and the same hook.
        settings.reportRefusal = [this](const QString& reason, const QString&) { refusals_ << reason; };
        http::setConnectionSettings(settings);
    }

    void noticePage_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("refusal");  // empty: the page opens
        QTest::newRow("trusted through ca_file") << "good" << "";
        QTest::newRow("untrusted authority") << "untrusted" << "证书不受信任";
        QTest::newRow("certificate for another name") << "otherName" << "证书与服务器名称不符";
        QTest::newRow("expired") << "expired" << "证书已过期";
    }
    void noticePage()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, refusal);
        LoggedService service;
        QVERIFY(tls_.start(service, certificate, {"--sample", "--sample-classes", "1", "--sample-messages", "0"}));
        const QString webHost = service.httpsHost();
        refusals_.clear();

        QDialog host;
        host.resize(720, 480);
        CNoticeDlg notice(webHost, &host, QRect(0, 0, 720, 480));
        auto* view = static_cast<CDemoView*>(notice.view());
        // documentComplete may already fire during show(), so the count is checked before waiting
        // up to 20 seconds.
        QSignalSpy loaded(view, &COrvelHtmlView::documentComplete);
        host.show();
        QVERIFY(loaded.count() > 0 || loaded.wait(20000));
        // The view ends on the notice page's https address whether or not the certificate holds.
        QCOMPARE(view->url(), NoticePageUrl(webHost));
        QVERIFY(NoticePageUrl(webHost).toString().startsWith("https://"));
        if (refusal.isEmpty()) {
            QTRY_COMPARE(evaluate(view->page(), "document.title").toString(), QStringLiteral("公告管理"));
            QVERIFY2(refusals_.isEmpty(), qPrintable(refusals_.join('\n')));
            QVERIFY(service.requests().join('\n').contains("GET /notice/gardenmaster.aspx 200"));
        } else {
            // A refused page completes with false as the first signal argument. The refusal report
            // may arrive later, which is why QTRY is used.
            QCOMPARE(loaded.first().first().toBool(), false);
            QTRY_VERIFY2(refusals_.join('\n').contains(refusal), qPrintable(refusals_.join('\n')));
            // The refusal happens in the handshake, so the service logs no request.
            QCOMPARE(service.requests(), QStringList());
        }
    }
};

WEBENGINE_TEST_MAIN(TlsNoticePageTest)
#include "test_tls_notice_page.moc"
