// Web-service calls against the demo service: replies, faults, broken transports, cancelling.
#include "demo_service.h"
#include "http/socket_webservice.h"
#include "http/soap_reply_reader.h"

#include <QTcpServer>
#include <QTest>
#include <future>
#include <thread>

namespace {

// Outcome of one web-service call: success, the result text and the client's last error
// afterwards.
struct Call {
    bool ok = false;
    QString result;
    QString error;
};

}  // namespace

class WebServiceTest : public QObject {
    Q_OBJECT

    DemoService service_;

    // Uses a client the test has already set up. The last error is read after every call, even a
    // successful one.
    Call call(CSocketWebservice& client, const QString& method, const QStringList& params, bool xmlReply = false)
    {
        Call c;
        c.ok = client.TestWebFun(c.result, params.constData(), int(params.size()), method, xmlReply);
        c.error = client.GetWebServiceLastError();
        return c;
    }

    // A fresh client per call, pointed at /MasterService.asmx with a 10 s total time-out. signal
    // decides whether HaveSpecialSignal is called before the call.
    Call call(const QString& method, const QStringList& params, bool xmlReply = false, bool signal = true)
    {
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), 0, {}, {}, {}, {});
        client.SetTotalTimeOut(10000);
        if (signal)
            client.HaveSpecialSignal();
        return call(client, method, params, xmlReply);
    }

private slots:
    void initTestCase() { QVERIFY2(service_.start(), qPrintable(service_.error())); }
    void cleanup() { QVERIFY(service_.clearFaults()); }
    void cleanupTestCase() { service_.stop(); }

    // Texts the Echo method must return unchanged, including an XML document with entities,
    // Chinese and CR LF, and 200000 characters.
    void valueRepliesComeBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signal");
        QTest::newRow("value") << "1" << true;
        QTest::newRow("empty value") << "" << true;
        QTest::newRow("without the special signal") << "-2" << false;
        QTest::newRow("XML document with Chinese, entities and CR LF")
            << "<T><L a=\"&quot;x&quot;\">园长 &amp; 老师</L>\r\n<M>&lt;'\"</M>\r\n</T>" << true;
        QTest::newRow("long text") << QString(200000, QChar(u'字')) << true;
    }
    void valueRepliesComeBackExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, signal);
        // xmlReply is true, so markup in the echoed text comes back as written, not refused.
        const Call c = call(QStringLiteral("Echo"), {QStringLiteral("text"), text}, true, signal);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.result, text);
    }

    // The service lists names and values in order. The null QString arrives as an empty value, and
    // CR is escaped as &#xD; while LF stays literal.
    void parametersArriveInOrderEvenWhenEmpty()
    {
        const Call c = call(QStringLiteral("EchoParams"),
                            {QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b"), QString(),
                             QStringLiteral("c"), QStringLiteral("a\r\nb")},
                            true);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.result, QStringLiteral("<params><p name=\"a\">x</p><p name=\"b\"></p><p name=\"c\">a&#xD;\nb</p></params>"));
    }

    void chunkedRepliesWork()
    {
        // The service's chunked mode on Echo; the reply must still decode.
        QVERIFY(service_.setFault(QStringLiteral("Echo"), QStringLiteral("chunked")));
        const Call c = call(QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("分块")});
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.result, QStringLiteral("分块"));
    }

    // One object, two calls. After the first, Close must succeed, and SetURL is given again before
    // the second.
    void secondCallOnTheSameObject()
    {
        CSocketWebservice client;
        const QString url = service_.url(QStringLiteral("/MasterService.asmx"));
        client.SetURL(url, 0, {}, {}, {}, {});
        client.HaveSpecialSignal();
        QCOMPARE(call(client, QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("one")}).result,
                 QStringLiteral("one"));
        QVERIFY(client.Close());
        client.SetURL(url, 0, {}, {}, {}, {});
        QCOMPARE(call(client, QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("two")}).result,
                 QStringLiteral("two"));
    }

    // Each row is a service failure mode and a fragment the error must contain.
    void failuresGiveAReason_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("SOAP fault, status 500") << "fault" << "Injected fault of Echo";
        QTest::newRow("SOAP fault, status 200") << "fault200" << "Injected fault of Echo";
        QTest::newRow("HTTP 500") << "http500" << "HTTP 500";
        QTest::newRow("not XML") << "badxml" << "SOAP";
        QTest::newRow("not SOAP") << "notsoap" << "SOAP";
        QTest::newRow("not UTF-8") << "notutf8" << "UTF-8";
        QTest::newRow("cut mid-body") << "cut" << "不完整";
        QTest::newRow("closed after the headers") << "reset" << "不完整";
        QTest::newRow("gigantic") << "huge" << "过大";
    }
    void failuresGiveAReason()
    {
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        QVERIFY(service_.setFault(QStringLiteral("Echo"), mode));
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), 0, {}, {}, {}, {});
        client.HaveSpecialSignal();
        // A 1 MiB reply limit, which the "huge" mode exceeds.
        client.SetMaxReplySize(1024 * 1024);
        client.SetTotalTimeOut(20000);
        // A failed call must leave the caller's result string as it was.
        QString result = QStringLiteral("untouched");
        const QString params[] = {QStringLiteral("text"), QStringLiteral("x")};
        QVERIFY(!client.TestWebFun(result, params, 2, QStringLiteral("Echo"), false));
        const QString error = client.GetWebServiceLastError();
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(result, QStringLiteral("untouched"));
        if (mode == u"huge")
            return;  // streamed, it is only too large at a gigabyte
        // the reply read while it arrives fails alike
        http_detail::SoapResultText text;
        // The streamed call must fail with exactly the same text as the buffered one.
        QVERIFY(!client.TestWebFunStreamed(params, 2, QStringLiteral("Echo"), text));
        QCOMPARE(client.GetWebServiceLastError(), error);
    }

    // Streamed, a reply may be longer than the reply limit; only what waits for the rest of a
    // token, the reader's and its sink's, counts against it.
    void streamedRepliesHoldOnlyWhatWaits()
    {
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), 0, {}, {}, {}, {});
        // The limit is 262144 bytes. The echoed text is 400007 characters, each 字 three bytes in
        // UTF-8, so the buffered call, which holds the whole reply, fails.
        client.SetMaxReplySize(256 * 1024);
        client.SetTotalTimeOut(20000);
        const QString longText = QStringLiteral("<T>") + QString(400000, QChar(u'字')) + QStringLiteral("</T>");
        const QString params[] = {QStringLiteral("text"), longText};
        QString result;
        QVERIFY(!client.TestWebFun(result, params, 2, QStringLiteral("Echo"), true));
        QVERIFY2(client.GetWebServiceLastError().contains(u"过大"), qPrintable(client.GetWebServiceLastError()));
        http_detail::SoapResultText text;
        // With the plain sink the streamed call succeeds and still delivers the whole text.
        QVERIFY2(client.TestWebFunStreamed(params, 2, QStringLiteral("Echo"), text),
                 qPrintable(client.GetWebServiceLastError()));
        QCOMPARE(text.result(), longText);

        // a sink that holds all it is given back until the end
        struct Holding : http_detail::SoapResultText {
            // Reports everything it has received as held, so the held count passes 262144 and the
            // error names that limit.
            qsizetype held() const override { return result().size(); }
        } holding;
        QVERIFY(!client.TestWebFunStreamed(params, 2, QStringLiteral("Echo"), holding));
        QVERIFY2(client.GetWebServiceLastError().contains(QStringLiteral("过大（超过 262144 字节）")),
                 qPrintable(client.GetWebServiceLastError()));
    }

    // An unknown method, and EchoParams without its parameter b, come back as service faults whose
    // text is passed on.
    void unknownMethodAndMissingParameterAreFaults()
    {
        Call c = call(QStringLiteral("NoSuchMethod"), {});
        QVERIFY(!c.ok);
        QVERIFY2(c.error.contains(QStringLiteral("did not recognize")), qPrintable(c.error));
        c = call(QStringLiteral("EchoParams"), {QStringLiteral("a"), QStringLiteral("x")});
        QVERIFY(!c.ok);
        QVERIFY2(c.error.contains(QStringLiteral("'b'")), qPrintable(c.error));
    }

    void closedPortFails()
    {
        // Takes a free port and closes it again, so nothing is listening when the client connects.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        CSocketWebservice client;
        client.SetURL(QStringLiteral("http://127.0.0.1:%1/MasterService.asmx").arg(port), 0, {}, {}, {}, {});
        const Call c = call(client, QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("x")});
        QVERIFY(!c.ok);
        QVERIFY2(c.error.contains(QStringLiteral("无法连接")), qPrintable(c.error));
    }

    // Each row sets one time-out to 400 and the other to 0. Echo is delayed by the service, so the
    // call must fail, and the error must carry the configured 400.
    void silentServerTimesOut_data()
    {
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<int>("idleMs");
        QTest::newRow("total time-out") << 400 << 0;
        QTest::newRow("wait time-out") << 0 << 400;
    }
    void silentServerTimesOut()
    {
        QFETCH(int, totalMs);
        QFETCH(int, idleMs);
        QVERIFY(service_.setFault(QStringLiteral("Echo"), QStringLiteral("delay"), 3000));
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), 0, {}, {}, {}, {});
        QVERIFY(client.SetTotalTimeOut(totalMs));
        QVERIFY(client.SetTimeOut(idleMs, 0));
        const Call c = call(client, QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("x")});
        QVERIFY(!c.ok);
        QVERIFY2(c.error.contains(QString::number(totalMs ? totalMs : idleMs)), qPrintable(c.error));
    }

    void silentSocketTimesOut()
    {
        // a listener that accepts and never answers
        QTcpServer mute;
        // The listener is never read from, so the request gets no reply, and the 300 total
        // time-out must end the call.
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        CSocketWebservice client;
        client.SetURL(QStringLiteral("http://127.0.0.1:%1/MasterService.asmx").arg(mute.serverPort()), 0, {}, {}, {}, {});
        client.SetTotalTimeOut(300);
        const Call c = call(client, QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("x")});
        QVERIFY(!c.ok);
        QVERIFY2(c.error.contains(QStringLiteral("超时")), qPrintable(c.error));
    }

    void steadySlowReplyIsNotAnIdleTimeOut()
    {
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), 0, {}, {}, {}, {});
        // The Slow call runs past 700 ms. It must still succeed, so this time-out cannot be
        // counting the whole call while the reply is coming.
        client.SetTimeOut(700, 0);
        const Call c = call(client, QStringLiteral("Slow"), {QStringLiteral("text"), QStringLiteral("slow"),
                                                             QStringLiteral("ms"), QStringLiteral("1500")});
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.result, QStringLiteral("slow"));
    }

    void closeConnectAbandonsASlowReply()
    {
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), 0, {}, {}, {}, {});
        // With no call running, CloseConnect returns false.
        QVERIFY(!client.CloseConnect());  // nothing running yet
        // The client is shared by reference with the call's thread. The 20000 given to Slow is far
        // longer than the 3 s wait below.
        auto running = std::async(std::launch::async, [&] {
            return call(client, QStringLiteral("Slow"), {QStringLiteral("text"), QStringLiteral("x"),
                                                         QStringLiteral("ms"), QStringLiteral("20000")});
        });
        QTest::qWait(500);
        // CloseConnect from this thread returns true while the call runs, and the call must end
        // within 3 s with an error.
        QVERIFY(client.CloseConnect());
        QVERIFY(running.wait_for(std::chrono::seconds(3)) == std::future_status::ready);
        const Call c = running.get();
        QVERIFY(!c.ok);
        QVERIFY2(c.error.contains(QStringLiteral("关闭")), qPrintable(c.error));
        // the object is usable again
        client.Close();
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), 0, {}, {}, {}, {});
        QVERIFY(call(client, QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("again")}).ok);
    }

    // Addresses that must fail with an error: an empty one, a file URL, and a host under the
    // reserved .invalid domain, which never resolves.
    void badAddressesFail_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("file scheme") << "file:///etc/passwd";
        QTest::newRow("unknown host") << "http://no-such-host.invalid/MasterService.asmx";
    }
    void badAddressesFail()
    {
        QFETCH(QString, url);
        CSocketWebservice client;
        client.SetURL(url, 0, {}, {}, {}, {});
        client.SetTotalTimeOut(5000);
        const Call c = call(client, QStringLiteral("Echo"), {QStringLiteral("text"), QStringLiteral("x")});
        QVERIFY(!c.ok);
        QVERIFY(!c.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(WebServiceTest)
#include "test_webservice.moc"
