// The login window in process: what it paints is its own while a sign-in runs, and a sign-in
// against the demo service hands the garden over once it has ended.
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

    void paintingIgnoresTheSessionWhileSigningIn()
    {
        QTcpServer silent;  // takes the sign-in and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QVERIFY(fixture_.setUp(QStringLiteral("http://127.0.0.1:%1/MasterService.asmx").arg(silent.serverPort())));
        fixture_.session().update([](session::SessionData& s) { s.CurrentGarden.GName = QStringLiteral("阳光幼儿园"); });
        CLoginDlg d(fixture_.session());
        QVERIFY(d.OnInitDialog());
        d.show();
        QCOMPARE(d.gardenName(), QStringLiteral("阳光幼儿园"));

        typeAndSubmit(d, QStringLiteral("someone"), QStringLiteral("secret"));
        QVERIFY(silent.waitForNewConnection(10000));
        const QImage before = d.grab().toImage();
        fixture_.session().update([](session::SessionData& s) { s.CurrentGarden.GName = QStringLiteral("另一所幼儿园"); });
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
        CLoginDlg d(fixture_.session());
        QVERIFY(d.OnInitDialog());
        QVERIFY(d.gardenName().isEmpty());
        typeAndSubmit(d, QStringLiteral("qinghe"), QStringLiteral("qh123456"));
        QTRY_VERIFY_WITH_TIMEOUT(!d.loginRunning() && d.result() == QDialog::Accepted, 30000);
        QCOMPARE(d.gardenName(), QStringLiteral("青禾实验幼儿园"));
        // committed on this thread once the worker had returned it
        const session::SessionData& s = fixture_.session().data();
        QCOMPARE(s.CurrentGarden.GName, QStringLiteral("青禾实验幼儿园"));
        QVERIFY(s.CurrentUser.userid > 0);
        QVERIFY(!s.ClassList.isEmpty());
        QVERIFY(!s.TeacherList.isEmpty());
        QVERIFY(fixture_.messages().isEmpty());
    }
};

QTEST_MAIN(TestLoginDlg)
#include "test_login_dlg.moc"
