// The login window in process: what it paints is its own, whatever the sign-in worker writes,
// and a sign-in against the demo service hands the garden over once it has ended.
#include "demo_service.h"
#include "dialog_fixture.h"
#include "ui/login/login_dlg.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class TestLoginDlg : public QObject {
    Q_OBJECT

    DialogFixture fixture_;

    static void typeAndSubmit(CLoginDlg& d, const QString& user, const QString& password)
    {
        d.findChild<QLineEdit*>(QString::number(CLoginDlg::IdUser))->setText(user);
        d.findChild<QLineEdit*>(QString::number(CLoginDlg::IdPassword))->setText(password);
        d.OnLogin();
    }

private slots:
    void cleanup() { fixture_.tearDown(); }

    void paintingIgnoresTheSharedStateWhileSigningIn()
    {
        QTcpServer silent;  // takes the sign-in and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QVERIFY(fixture_.setUp(QStringLiteral("http://127.0.0.1:%1/MasterService.asmx").arg(silent.serverPort())));
        session::state().CurrentGarden.GName = QStringLiteral("阳光幼儿园");
        CLoginDlg d;
        QVERIFY(d.OnInitDialog());
        d.show();
        QCOMPARE(d.gardenName(), QStringLiteral("阳光幼儿园"));

        typeAndSubmit(d, QStringLiteral("someone"), QStringLiteral("secret"));
        QVERIFY(silent.waitForNewConnection(10000));
        const QImage before = d.grab().toImage();
        session::state().CurrentGarden.GName = QStringLiteral("另一所幼儿园");  // as the worker would
        QVERIFY(d.grab().toImage() == before);
        QVERIFY(d.loginRunning());
        QCOMPARE(d.gardenName(), QStringLiteral("阳光幼儿园"));
        d.reject();
        QVERIFY(!d.loginRunning());
    }

    void aSignInHandsTheGardenOver()
    {
        DemoService service;
        QVERIFY2(service.start({}, {QStringLiteral("--sample")}), qPrintable(service.error()));
        QVERIFY(fixture_.setUp(service.url(QStringLiteral("/MasterService.asmx"))));
        CLoginDlg d;
        QVERIFY(d.OnInitDialog());
        QVERIFY(d.gardenName().isEmpty());
        typeAndSubmit(d, QStringLiteral("qinghe"), QStringLiteral("qh123456"));
        QTRY_VERIFY_WITH_TIMEOUT(!d.loginRunning() && d.result() == QDialog::Accepted, 30000);
        QCOMPARE(d.gardenName(), QStringLiteral("青禾实验幼儿园"));
    }
};

QTEST_MAIN(TestLoginDlg)
#include "test_login_dlg.moc"
