// The change-password dialog in process: the local checks, and every outcome of the call
// against the demo service, directly, through a proxy and without a network.
#include "core/login/password_change.h"
#include "core/login/service_endpoint.h"
#include "demo_service.h"
#include "dialog_fixture.h"
#include "proxy_server.h"
#include "ui/manage/re_pwd_dlg.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kCaption = QStringLiteral("Lumaqi-园长端\t");
const QString kUser = QStringLiteral("qinghe");
const QString kPassword = QStringLiteral("qh123456");

}  // namespace

class TestPasswordChange : public QObject {
    Q_OBJECT

    DemoService service_;
    ProxyServer socks_;
    DialogFixture fixture_;

    QString serviceUrl() const { return service_.url(QStringLiteral("/MasterService.asmx")); }

    // Fills the user, old, new and repeat fields in that order, finding each line edit by the
    // number of its id. A shorter list leaves the remaining fields empty through value(i).
    static void fill(CRePwdDlg& d, const QStringList& values)
    {
        const int ids[] = {CRePwdDlg::IdUser, CRePwdDlg::IdOld, CRePwdDlg::IdNew, CRePwdDlg::IdAgain};
        for (int i = 0; i < 4; ++i)
            d.findChild<QLineEdit*>(QString::number(ids[i]))->setText(values.value(i));
    }
    // The OK button is found by its object name, IDOK.
    static QPushButton* ok(CRePwdDlg& d) { return d.findChild<QPushButton*>(QStringLiteral("IDOK")); }

    // Submits the entries and waits for the outcome; the message shown, or empty.
    QString submit(const QStringList& values, int& result)
    {
        // Messages are cleared first, so the wait below ends only on a message from this
        // submission.
        fixture_.clearMessages();
        CRePwdDlg d(fixture_.directory(), login::endpointOf(fixture_.session().data()));
        d.show();
        fill(d, values);
        ok(d)->click();
        QElapsedTimer clock;
        clock.start();
        // Waits in 20 ms steps while the change runs or nothing has been shown yet, for at most 30
        // seconds.
        while ((d.changeRunning() || !fixture_.messages().size()) && clock.elapsed() < 30000)
            QTest::qWait(20);
        // A dialog that is still visible gives -1. If it is also left with OK disabled, that state
        // is reported in place of the message.
        result = d.isVisible() ? -1 : d.result();
        if (result == -1 && !ok(d)->isEnabled())
            return QStringLiteral("<button left disabled>");
        return fixture_.messages().join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start({}, {QStringLiteral("--sample")}), qPrintable(service_.error()));
        // One SOCKS5 server, used by callUsesTheSavedProxy.
        QVERIFY2(socks_.start(ProxyServer::Microsocks), qPrintable(socks_.error()));
    }
    // Each test gets a fresh fixture aimed at the demo service. cleanup clears any fault set on
    // the service so it cannot carry over into the next test.
    void init() { QVERIFY(fixture_.setUp(serviceUrl())); }
    void cleanup()
    {
        service_.clearFaults();
        fixture_.tearDown();
    }

    // The local checks run in order: user, old password, new password, matching repeat, then
    // length. The repeat is compared case-sensitively without trimming; five characters are
    // refused, while six pass and reach the service.
    void entriesAreCheckedFirst_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << "用户名不能为空!!\r\n";
        QTest::newRow("no old password") << QStringList{kUser, "", "abcdef", "abcdef"} << "旧密码栏不能为空!!\r\n";
        QTest::newRow("no new password") << QStringList{kUser, "x", "", ""} << "新密码不能为空!!\r\n";
        QTest::newRow("repeat differs in case") << QStringList{kUser, "x", "abcdef", "ABCDEF"} << "输入的新密码不一致!!\r\n";
        QTest::newRow("five characters") << QStringList{kUser, "x", "abcde", "abcde"} << "密码要大于6位!!\r\n";
        QTest::newRow("blanks are not trimmed") << QStringList{kUser, "x", "abcdef", "abcdef "} << "输入的新密码不一致!!\r\n";
        // six characters pass the checks and reach the service, which refuses the old password
        QTest::newRow("six characters") << QStringList{kUser, "wrong", "abcdef", "abcdef"} << "修改密码失败,原密码不正确!!\r\n";
    }
    void entriesAreCheckedFirst()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        int result = 0;
        QCOMPARE(submit(values, result), kCaption + message);
        QCOMPARE(result, -1);  // still open, button enabled again
    }

    void changeTakesEffectOnTheService()
    {
        int result = 0;
        const QString newPassword = QStringLiteral("新密码-2026");
        // The new password contains non-ASCII characters. The later sign-back with it shows the
        // service stored it as typed.
        QCOMPARE(submit({kUser, kPassword, newPassword, newPassword}, result), kCaption + "修改密码成功!!\r\n");
        QCOMPARE(result, int(QDialog::Accepted));
        // the old password no longer works; the new one does, and changes it back
        QCOMPARE(submit({kUser, kPassword, "abcdef", "abcdef"}, result), kCaption + "修改密码失败,原密码不正确!!\r\n");
        QCOMPARE(result, -1);
        // Changing back restores the sample password, since the service keeps its state across
        // tests.
        QCOMPARE(submit({kUser, newPassword, kPassword, kPassword}, result), kCaption + "修改密码成功!!\r\n");
        QCOMPARE(result, int(QDialog::Accepted));
    }

    void unknownAccountIsRefused()
    {
        int result = 0;
        QCOMPARE(submit({"nobody", kPassword, "abcdef", "abcdef"}, result), kCaption + "修改密码失败,原密码不正确!!\r\n");
    }

    void failedCallShowsTheReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("no network") << "";
        QTest::newRow("connection reset") << "reset";
        QTest::newRow("server error") << "http500";
        QTest::newRow("not a SOAP reply") << "notsoap";
    }
    void failedCallShowsTheReason()
    {
        QFETCH(QString, fault);
        // An empty fault means no network: the session is pointed at a free port. The other rows
        // make the service fail the EditMsPass2 call in the named way.
        if (fault.isEmpty())
            fixture_.session().update([](session::SessionData& s) {
                s.ServiceUrl = QStringLiteral("http://127.0.0.1:%1/MasterService.asmx").arg(ProxyServer::freePort());
            });
        else
            QVERIFY(service_.setFault(QStringLiteral("EditMsPass2"), fault));
        int result = 0;
        const QString shown = submit({kUser, kPassword, "abcdef", "abcdef"}, result);
        QCOMPARE(result, -1);
        // the reason is the transport's own text, the same a direct call reports
        CSocketWebservice client;
        QString error;
        QCOMPARE(ChangePassword(client, login::endpointOf(fixture_.session().data()), kUser, kPassword, QStringLiteral("abcdef"), error),
                 PasswordChange::CallFailed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(shown, kCaption + "修改密码失败!!!\r\n" + error);
    }

    void callUsesTheSavedProxy_data()
    {
        QTest::addColumn<bool>("proxyListens");
        QTest::addColumn<QString>("message");
        QTest::newRow("through socks5") << true << "修改密码失败,原密码不正确!!\r\n";
        QTest::newRow("proxy gone") << false << "修改密码失败!!!\r\n";
    }
    void callUsesTheSavedProxy()
    {
        QFETCH(bool, proxyListens);
        QFETCH(QString, message);
        // With UseProxy 3 and a loopback address, the call goes through the SOCKS5 server and the
        // service refuses the old password. With nothing on the port, the call itself fails. Only
        // the start is compared because the transport text follows.
        const QString proxyPort = QString::number(proxyListens ? socks_.port() : ProxyServer::freePort());
        fixture_.session().update([&proxyPort](session::SessionData& s) {
            s.UseProxy = 3;
            s.ProxyAdd = QStringLiteral("127.0.0.1");
            s.ProxyPort = proxyPort;
        });
        int result = 0;
        QVERIFY(submit({kUser, "wrong-old", "abcdef", "abcdef"}, result).startsWith(kCaption + message));
    }

    void closingDuringASlowCallDoesNotWait()
    {
        // Sets a delay fault on EditMsPass2 with 30000, well beyond the 15-second limit checked
        // below.
        QVERIFY(service_.setFault(QStringLiteral("EditMsPass2"), QStringLiteral("delay"), 30000, 1));
        QElapsedTimer clock;
        clock.start();
        {
            CRePwdDlg d(fixture_.directory(), login::endpointOf(fixture_.session().data()));
            d.show();
            fill(d, {kUser, kPassword, "abcdef", "abcdef"});
            ok(d)->click();
            // After 300 ms the call must be running with OK disabled, and reject must stop it at
            // once.
            QTest::qWait(300);
            QVERIFY(d.changeRunning());
            QVERIFY(!ok(d)->isEnabled());
            d.reject();
            QVERIFY(!d.changeRunning());
        }
        // Leaving the block destroys the dialog, which must happen well before the delay ends. The
        // short wait then gives a late result the chance to appear, and no message may be shown.
        QVERIFY2(clock.elapsed() < 15000, "closing waited for the slow call");
        QTest::qWait(100);
        QVERIFY(fixture_.messages().isEmpty());
    }
};

QTEST_MAIN(TestPasswordChange)
#include "test_password_change.moc"
