// The calling pattern against the demo service.
#include "demo_service.h"
#include "net/web_method.h"

#include <QTest>

namespace {

// A method of the demo service shaped like the client's own entries.
constexpr WebMethodInfo kEchoParams{"EchoParams", "/MasterService.asmx", {"a", "b", "c"}, 3, true, true};

}  // namespace

class WebMethodTest : public QObject {
    Q_OBJECT
    DemoService service_;

    ServiceEndpoint endpoint() const
    {
        // as the session holds it: the service address and the unused proxy values
        return {service_.url(QStringLiteral("/MasterService.asmx")), 0, QStringLiteral("proxy.invalid"),
                QStringLiteral("0"), QStringLiteral("u"), QStringLiteral("p")};
    }

private slots:
    void initTestCase() { QVERIFY2(service_.start(), qPrintable(service_.error())); }
    void cleanup() { QVERIFY(service_.clearFaults()); }

    void methodPathReplacesTheServicePath()
    {
        // The method's own service path replaces the last part of the address: StudentLogin moves
        // to StudentService.asmx, while EditMsPass2 keeps the master path.
        QCOMPARE(WebMethodUrl(QStringLiteral("http://demo.example:80/MasterService.asmx"), WebMethods::StudentLogin),
                 QStringLiteral("http://demo.example:80/StudentService.asmx"));
        QCOMPARE(WebMethodUrl(QStringLiteral("http://demo.example:80/MasterService.asmx"), WebMethods::EditMsPass2),
                 QStringLiteral("http://demo.example:80/MasterService.asmx"));
    }

    void callsSendValuesUnderTheTableNamesAndReuseTheClient()
    {
        // The same client makes both calls below, so the second call reuses it.
        CSocketWebservice client;
        QString reply, error;
        QVERIFY2(CallWebMethod(client, endpoint(), kEchoParams, {QStringLiteral("1"), QString(), QStringLiteral("三")},
                               reply, error),
                 qPrintable(error));
        // Values are paired with the names by position. An empty value still sends its name, as an
        // empty element.
        QCOMPARE(reply, QStringLiteral("<params><p name=\"a\">1</p><p name=\"b\"></p><p name=\"c\">三</p></params>"));
        QVERIFY(CallWebMethod(client, endpoint(), kEchoParams, {QStringLiteral("x"), QStringLiteral("y"), QString()},
                              reply, error));
        QCOMPARE(reply, QStringLiteral("<params><p name=\"a\">x</p><p name=\"b\">y</p><p name=\"c\"></p></params>"));
    }

    void failuresCarryTheReason()
    {
        CSocketWebservice client;
        QString reply, error;
        // One value for three names fails, and the error names the method.
        QVERIFY(!CallWebMethod(client, endpoint(), kEchoParams, {QStringLiteral("1")}, reply, error));
        QVERIFY(error.contains(QStringLiteral("EchoParams")));

        QVERIFY(service_.setFault(QStringLiteral("EchoParams"), QStringLiteral("fault")));
        QVERIFY(!CallWebMethod(client, endpoint(), kEchoParams, {QString(), QString(), QString()}, reply, error));
        // With the service's injected fault, the error carries the service's message. The same
        // text is kept as the client's last error.
        QVERIFY2(error.contains(QStringLiteral("Injected fault")), qPrintable(error));
        QCOMPARE(error, client.GetWebServiceLastError());
    }
};

QTEST_GUILESS_MAIN(WebMethodTest)
#include "test_web_method.moc"
