// The real client signs in against the demo service, driven by its test hook.
#include "config_reader.h"
#include "db/db_connection.h"
#include "demo_service.h"
#include "program_dir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("qinghe");
const QString kPassword = QStringLiteral("qh123456");

}  // namespace

// One demo service, started in initTestCase, serves every test; each test makes its own program
// directory.
class TestLoginE2E : public QObject {
    Q_OBJECT

    DemoService service_;

    // QVERIFY in a void helper leaves only the helper, so a test goes on after a failed
    // preparation.
    void prepare(ProgramDir& dir)
    {
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        dir.installSkin();
        QVERIFY(service_.writeServerIni(dir.path()));
    }

    // Remember defaults to an empty string; the result is the program's exit code.
    int signIn(ProgramDir& dir, const QString& user, const QString& password, const QString& remember = {})
    {
        qputenv("PONDMERE_TEST_LOGIN", "submit");
        qputenv("PONDMERE_TEST_LOGIN_USER", user.toUtf8());
        qputenv("PONDMERE_TEST_LOGIN_PASSWORD", password.toUtf8());
        qputenv("PONDMERE_TEST_LOGIN_REMEMBER", remember.toUtf8());
        return dir.run(QStringLiteral("Pondmere"));
    }

    QString count(const ProgramDir& dir, const char* table)
    {
        // value(0) yields an empty string if the query returns no row.
        return configRows(dir.path(), QStringLiteral("select count(*) as r from %1").arg(QLatin1String(table))).value(0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start({}, {QStringLiteral("--sample")}), qPrintable(service_.error()));
        qputenv("PONDMERE_TEST_LOGIN_REPORT", "login-report");
        // Without a session bus address the program has no credential store to use.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // no credential store in these runs
    }

    void goodLoginStoresTheGarden()
    {
        ProgramDir dir;
        prepare(dir);
        QCOMPARE(signIn(dir, kUser, kPassword), 0);
        QVERIFY(dir.messages().isEmpty());
        // psw is empty: the password is not written to the database even after a successful
        // sign-in.
        QCOMPARE(configRows(dir.path(), "select userid||'|'||user||'|'||psw||'|'||user_type as r from UserInfo"),
                 QStringList{"5001|qinghe||2"});
        QCOMPARE(configRows(dir.path(), "select GName as r from GardenInfo"), QStringList{"青禾实验幼儿园"});
        // The sample garden holds 8 classes, 16 teachers and 200 children.
        QCOMPARE(count(dir, "ClassInfo"), QString("8"));
        QCOMPARE(count(dir, "TeacherInfo"), QString("16"));
        QCOMPARE(count(dir, "BabyInfo"), QString("200"));
        QCOMPARE(configRows(dir.path(), "select LastLoginUserId as r from Login"), QStringList{"5001"});
        // a window that succeeded reports nothing after its attempt
        QVERIFY(!dir.readFile("login-report").contains("[after]"));
    }

    void unchangedGardenLoadsTheLocalCopy()
    {
        // the second login sends the stored update time: the reply has no garden, so what the
        // database holds stays, a local edit included
        ProgramDir dir;
        prepare(dir);
        QCOMPARE(signIn(dir, kUser, kPassword), 0);
        CDbConnection db;
        db.open(dir.file(QStringLiteral("config")));
        // Renames the class with the smallest id, binding the local name to the ? placeholder.
        QCOMPARE(db.runStatement(QStringLiteral("update ClassInfo set ClassName=? where ClassId=(select min(ClassId) from ClassInfo)"),
                                 {QStringLiteral("本地改过")}),
                 0);
        // Closed before the program runs again, which opens the file itself.
        db.close();
        QCOMPARE(configRows(dir.path(), "select count(*) as r from ClassInfo where ClassName='本地改过'"), QStringList{"1"});
        QCOMPARE(signIn(dir, kUser, kPassword), 0);
        QVERIFY(dir.messages().isEmpty());
        // The edit survives the second sign-in, so the local copy was not rewritten.
        QCOMPARE(configRows(dir.path(), "select count(*) as r from ClassInfo where ClassName='本地改过'"), QStringList{"1"});
        QCOMPARE(count(dir, "ClassInfo"), QString("8"));
        QCOMPARE(count(dir, "TeacherInfo"), QString("16"));
        QCOMPARE(count(dir, "BabyInfo"), QString("200"));
    }

    void refusedLoginShowsTheServersText()
    {
        ProgramDir dir;
        prepare(dir);
        QCOMPARE(signIn(dir, kUser, QStringLiteral("wrong")), 0);
        // The expected text holds a literal backslash-r backslash-n, two characters each, between
        // the fixed message and the server's reason.
        QCOMPARE(dir.messages(), QStringList{QStringLiteral("Lumaqi-园长端\t登录失败!!\\r\\n用户名或密码错误")});
        // A refused sign-in stores neither the user nor any children.
        QCOMPARE(count(dir, "UserInfo"), QString("0"));
        QCOMPARE(count(dir, "BabyInfo"), QString("0"));
        QVERIFY(dir.readFile("login-report").contains("status=登录失败，请重新输入"));
    }

    void emptyEntriesAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Each row leaves one field empty and expects its own message.
        QTest::newRow("no name") << "" << "x" << "用户名不允许为空";
        QTest::newRow("no password") << "qinghe" << "" << "密码不允许为空";
    }
    void emptyEntriesAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        ProgramDir dir;
        prepare(dir);
        // The program exits with 0 even though the sign-in was refused.
        QCOMPARE(signIn(dir, user, password), 0);
        QCOMPARE(dir.messages(), QStringList{QStringLiteral("Lumaqi-园长端\t") + message});
        QCOMPARE(count(dir, "UserInfo"), QString("0"));
    }

    void nextStartShowsTheLastAccount()
    {
        ProgramDir dir;
        prepare(dir);
        // Signing in with remember "0", then a cancel run, shows the name prefilled and the
        // password empty.
        QCOMPARE(signIn(dir, kUser, kPassword, QStringLiteral("0")), 0);
        QFile::remove(dir.file("login-report"));
        qputenv("PONDMERE_TEST_LOGIN", "cancel");
        QCOMPARE(dir.run(QStringLiteral("Pondmere")), 0);
        const QByteArray report = dir.readFile("login-report");
        QVERIFY2(report.contains("user=qinghe\npassword=\nremember=0\n"), report.constData());
    }

    void rememberWithoutStoreIsNotKept()
    {
        ProgramDir dir;
        prepare(dir);
        QCOMPARE(signIn(dir, kUser, kPassword, QStringLiteral("1")), 0);
        // Auto is 1 but psw stays empty; with no store, the next start empties the password and
        // says it cannot be kept.
        QCOMPARE(configRows(dir.path(), "select Auto||'|'||(select psw from UserInfo) as r from Login"), QStringList{"1|"});
        QFile::remove(dir.file("login-report"));
        qputenv("PONDMERE_TEST_LOGIN", "cancel");
        QCOMPARE(dir.run(QStringLiteral("Pondmere")), 0);
        const QByteArray report = dir.readFile("login-report");
        QVERIFY2(report.contains("user=qinghe\npassword=\nremember=1\nstatus=系统密码库不可用，密码不会被记住\n"),
                 report.constData());
    }

    void slowServerLeavesTheWindowFree()
    {
        // the window closes (cutting the call) while the service still delays its answer
        ProgramDir dir;
        prepare(dir);
        // Holds back NewMasterLogin answers through the service's delay fault.
        QVERIFY(service_.setFault(QStringLiteral("NewMasterLogin"), QStringLiteral("delay"), 30000, 1));
        qputenv("PONDMERE_TEST_LOGIN", "submit");
        qputenv("PONDMERE_TEST_LOGIN_USER", kUser.toUtf8());
        qputenv("PONDMERE_TEST_LOGIN_PASSWORD", kPassword.toUtf8());
        // The hook closes the window 500 ms after submitting, which cuts the call.
        qputenv("PONDMERE_TEST_LOGIN_CLOSE_AFTER_MS", "500");
        QElapsedTimer clock;
        clock.start();
        const int code = dir.run(QStringLiteral("Pondmere"));
        // Both are undone before any check, because a failing QCOMPARE would leave them set for
        // later tests.
        qunsetenv("PONDMERE_TEST_LOGIN_CLOSE_AFTER_MS");
        service_.clearFaults();
        QCOMPARE(code, 0);
        // The run must end within 20000 ms, so the window did not wait out the delayed answer.
        QVERIFY2(clock.elapsed() < 20000, "the window waited for the slow call");
        QVERIFY(dir.messages().isEmpty());
        QCOMPARE(count(dir, "UserInfo"), QString("0"));
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication: the windows run in the separately started
// program.
QTEST_GUILESS_MAIN(TestLoginE2E)
#include "test_login_e2e.moc"
