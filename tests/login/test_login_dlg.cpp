// The login window in process: what it paints is its own while a sign-in runs, and a sign-in
// against the demo service hands the garden over once it has ended.
#include "demo_service.h"
#include "dialog_fixture.h"
#include "ui/login/login_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class TestLoginDlg : public QObject {
    Q_OBJECT

    DialogFixture fixture_;

    // The edits are found by object names equal to the numeric ids, and OnLogin is called directly
    // rather than through a click.
    static void typeAndSubmit(CLoginDlg& d, const QString& user, const QString& password)
    {
        d.findChild<QLineEdit*>(QString::number(CLoginDlg::IdUser))->setText(user);
        d.findChild<QLineEdit*>(QString::number(CLoginDlg::IdPassword))->setText(password);
        d.OnLogin();
    }

private slots:
    // Runs after every test function and data row, so each test calls setUp for itself.
    void cleanup() { fixture_.tearDown(); }

    void paintingIgnoresTheSessionWhileSigningIn()
    {
        QTcpServer silent;  // takes the sign-in and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The service URL points at the silent server's free local port.
        QVERIFY(fixture_.setUp(QStringLiteral("http://127.0.0.1:%1/MasterService.asmx").arg(silent.serverPort())));
        fixture_.session().update([](session::SessionData& s) { s.CurrentGarden.GName = QStringLiteral("阳光幼儿园"); });
        CLoginDlg d(fixture_.session());
        QVERIFY(d.OnInitDialog());
        d.show();
        QCOMPARE(d.gardenName(), QStringLiteral("阳光幼儿园"));

        typeAndSubmit(d, QStringLiteral("someone"), QStringLiteral("secret"));
        // Once the connection arrives the sign-in is in flight and will not finish.
        QVERIFY(silent.waitForNewConnection(10000));
        // Identical grabs before and after the session changes show that painting does not read
        // the session during a sign-in.
        const QImage before = d.grab().toImage();
        fixture_.session().update([](session::SessionData& s) { s.CurrentGarden.GName = QStringLiteral("另一所幼儿园"); });
        QVERIFY(d.grab().toImage() == before);
        QVERIFY(d.loginRunning());
        QCOMPARE(d.gardenName(), QStringLiteral("阳光幼儿园"));
        // Rejecting ends the sign-in at once: loginRunning is false right after.
        d.reject();
        QVERIFY(!d.loginRunning());
    }

    // Closing the window mid-sign-in, again and again: the call is cut whether it had reached the
    // service or not, nothing is shown, nothing reaches the session, and no work is left behind.
    void closingMidSignInEndsTheWork_data()
    {
        QTest::addColumn<bool>("waitForTheCall");
        QTest::newRow("before the call connects") << false;
        QTest::newRow("while the service is silent") << true;
    }
    void closingMidSignInEndsTheWork()
    {
        QFETCH(bool, waitForTheCall);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QVERIFY(fixture_.setUp(QStringLiteral("http://127.0.0.1:%1/MasterService.asmx").arg(silent.serverPort())));
        int changes = 0;
        // Counts every Session::changed signal; any write to the session during a round would
        // raise it.
        connect(&fixture_.session(), &session::Session::changed, this, [&changes] { ++changes; });
        // Twelve rounds; odd rounds reject the dialog before destroying it, even rounds only
        // destroy it.
        for (int round = 0; round < 12; ++round) {
            auto d = std::make_unique<CLoginDlg>(fixture_.session());
            QVERIFY(d->OnInitDialog());
            typeAndSubmit(*d, QStringLiteral("someone"), QStringLiteral("secret"));
            QVERIFY(d->loginRunning());
            if (waitForTheCall) {
                QVERIFY(silent.waitForNewConnection(10000));
                QTcpSocket* call = silent.nextPendingConnection();
                // Waits until request bytes arrive, so the call has reached the service before the
                // dialog goes away.
                QVERIFY(call->waitForReadyRead(10000));
            }
            const int before = changes;
            if (round % 2)
                d->reject();  // closed first, destroyed afterwards
            d.reset();
            QCOMPARE(changes, before);
            QTest::qWait(20);  // a result that was on its way would arrive now
            QCOMPARE(changes, before);
        }
        QVERIFY(fixture_.messages().isEmpty());
        // Every thread-pool task must finish within 5000 ms, so no sign-in work outlives its
        // dialog.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCOMPARE(fixture_.session().data().CurrentUser.userid, 0);
    }

    void aFailedSignInShowsWhyAndLeavesTheSession()
    {
        DemoService service;
        QVERIFY2(service.start({}, {QStringLiteral("--sample")}), qPrintable(service.error()));
        QVERIFY(fixture_.setUp(service.url(QStringLiteral("/MasterService.asmx"))));
        CLoginDlg d(fixture_.session());
        QVERIFY(d.OnInitDialog());
        typeAndSubmit(d, QStringLiteral("qinghe"), QStringLiteral("wrong"));
        // Polls for up to 30000 ms while events are processed, so the worker's result can reach
        // the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!d.loginRunning(), 30000);
        QCOMPARE(fixture_.messages().size(), 1);
        // The recorded box is caption, tab, then the text; whatever follows the CRLF is left
        // unchecked.
        QVERIFY2(fixture_.messages()[0].startsWith(QStringLiteral("Lumaqi-园长端\t登录失败!!\r\n")),
                 qPrintable(fixture_.messages()[0]));
        QCOMPARE(d.findChild<QLabel*>(QString::number(CLoginDlg::IdStatus))->text(), QStringLiteral("登录失败，请重新输入"));
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(fixture_.session().data().CurrentUser.userid, 0);
        QVERIFY(fixture_.session().data().ClassList.isEmpty());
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
        // Both conditions must hold together: the sign-in has ended and the dialog accepted.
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

// QTEST_MAIN creates a QApplication, which the dialogs need as widgets.
QTEST_MAIN(TestLoginDlg)
#include "test_login_dlg.moc"
