// The demo service never falls over on a malformed request: it answers a SOAP fault or HTTP 400,
// and keeps answering afterwards.
#include "service_client.h"

#include <QTest>

namespace {

// One SOAP method under test: the endpoint it is posted to, its element name, and the parameter
// element names that the garbage-values row fills in.
struct Method {
    const char* path;
    const char* name;
    QStringList parameters;
};

// Each entry yields three data rows in malformedRequestsGetFaults_data, so these seven give 21
// rows besides the two shared body rows.
const QList<Method> kMethods = {
    {"/MasterService.asmx", "NewMasterLogin", {"uname", "spass", "lastupdatetime"}},
    {"/MasterService.asmx", "GetAllMessageListXml2", {"userid", "start", "end"}},
    {"/MasterService.asmx", "NewMasterSendMsg", {"xml"}},
    {"/MasterService.asmx", "GetSRecordsByGidXml", {"gid", "start", "end"}},
    {"/MasterService.asmx", "GetNMTPecrentByGid", {"gid"}},
    {"/MasterService.asmx", "EditMsPass2", {"uname", "spass", "newspass"}},
    {"/StudentService.asmx", "StudentLogin", {"uname", "pass"}},
};

// Wraps the inner parameter elements in a SOAP envelope whose body holds one element named after
// the method. An empty inner still gives a well-formed call with no parameters, which the
// no-parameters row relies on.
QByteArray envelope(const QString& method, const QString& inner)
{
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" + method +
            " xmlns=\"http://tempuri.org/\">" + inner + "</" + method + "></soap:Body></soap:Envelope>")
        .toUtf8();
}

}  // namespace

// All slots share one running service. cleanup clears injected faults after each row, so a fault
// set by one row cannot reach the next.
class ServiceRobustnessTest : public QObject {
    Q_OBJECT

    DemoService service_;

    // Passes only when a known student login still succeeds with the exact result 1. The
    // StudentService endpoint is named because that method is listed under it.
    bool stillAnswers()
    {
        const ServiceCall call = callService(service_, "StudentLogin", {"uname", "岚舟", "pass", "428"}, false,
                                             "/StudentService.asmx");
        return call.ok && call.result == u"1";
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start({}, sampleArguments(2, 3, 10)),
                 qPrintable(service_.error()));
    }
    void cleanup() { QVERIFY(service_.clearFaults()); }

    // The fault column holds text the fault body must contain. An empty string matches any fault,
    // and the marker * accepts either a 200 reply or a 500.
    void malformedRequestsGetFaults_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fault");
        for (const Method& m : kMethods) {
            const QString name = QString::fromLatin1(m.name);
            // The opening tag is cut off after the method name, so the body is not well-formed
            // XML.
            QTest::addRow("%s: not XML", m.name) << m.path << QByteArray("<soap:Envelope><soap:Body><") + m.name << "";
            QTest::addRow("%s: no parameters", m.name) << m.path << envelope(name, {}) << "is missing";
            // Every parameter receives the same value, which mixes quotes, an escaped angle
            // bracket and a control character, while the envelope itself stays readable.
            QString garbage;
            for (const QString& p : m.parameters)
                garbage += QStringLiteral("<%1>%2</%1>").arg(p, QStringLiteral("x' OR '1'='1 &lt;\u0001"));
            QTest::addRow("%s: garbage values", m.name) << m.path << envelope(name, garbage) << "*";
        }
        QTest::addRow("empty body") << "/MasterService.asmx" << QByteArray() << "";
        // The length is passed explicitly because the bytes start with a NUL, where a plain
        // C-string constructor would stop.
        QTest::addRow("binary body") << "/MasterService.asmx" << QByteArray("\x00\xff\xfe<\x01", 5) << "";
    }
    void malformedRequestsGetFaults()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, fault);
        const HttpAnswer answer = httpPost(service_.url(path), body, "text/xml; charset=utf-8");
        if (fault == u"*") {
            // a readable call with nonsense values: a fault, or a reply that refuses
            QVERIFY2(answer.status == 200 || answer.status == 500, qPrintable(QString::number(answer.status)));
        } else {
            // Unreadable or incomplete calls must get a 500 carrying a SOAP Fault element that
            // mentions the expected text.
            QCOMPARE(answer.status, 500);
            QVERIFY2(answer.body.contains("<soap:Fault>"), answer.body.constData());
            QVERIFY2(QString::fromUtf8(answer.body).contains(fault), answer.body.constData());
        }
        // Checked after every row, so a request that wedges the service fails the row that sent
        // it.
        QVERIFY(stillAnswers());
    }

    void injectedFaultsApplyToTheGardenMethods_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("SOAP fault") << "fault";
        QTest::newRow("HTTP 500") << "http500";
        QTest::newRow("malformed XML") << "badxml";
        QTest::newRow("connection reset") << "reset";
    }
    void injectedFaultsApplyToTheGardenMethods()
    {
        QFETCH(QString, mode);
        // The fault is set on the login method only. The two calls below show it makes one call
        // fail and lets the following call succeed.
        QVERIFY(service_.setFault("NewMasterLogin", mode, 50, 1));
        const QStringList login = {"uname", kPrincipal, "spass", kPrincipalPassword, "lastupdatetime", ""};
        QVERIFY(!callService(service_, "NewMasterLogin", login).ok);
        QVERIFY(callService(service_, "NewMasterLogin", login).ok);  // only once
    }

    void commandLineSetsFaultsAndTheHandedOutHost()
    {
        DemoService other;
        QVERIFY2(other.start({}, sampleArguments(1, 2, 0) +
                                     QStringList{"--fault", "EditMsPass2:fault", "--public-host", "files.example:8080"}),
                 qPrintable(other.error()));
        const ServiceCall edit = callService(other, "EditMsPass2", {"uname", kPrincipal, "spass", "x", "newspass", "y"}, false);
        QVERIFY(!edit.ok);
        QVERIFY2(edit.error.contains("Injected fault"), qPrintable(edit.error));
        // The F element under T in the login reply must carry the host given by --public-host.
        CXmlDocument login = replyDocument(
            callService(other, "NewMasterLogin", {"uname", kPrincipal, "spass", kPrincipalPassword, "lastupdatetime", ""}));
        QVERIFY(login.FindElement("T") && login.FindChild("F"));
        QCOMPARE(login.ChildText(), QStringLiteral("files.example:8080"));

        DemoService refused;
        // A --fault flag without a mode after the colon must make start fail.
        QVERIFY(!refused.start({}, {"--fault", "EditMsPass2"}));
    }
};

QTEST_GUILESS_MAIN(ServiceRobustnessTest)
#include "test_service_robustness.moc"
