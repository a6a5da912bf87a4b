// Sign-in secrets in a real credential store: a private gnome-keyring in its own D-Bus session
// (the program starts one for itself, so the desktop's keyring is never touched). The real
// program remembers the password there and shows it on the next start.
#include "config_reader.h"
#include "core/login/saved_credentials.h"
#include "core/login/sign_in_settings.h"
#include "db/db_connection.h"
#include "db/schema.h"
#include "demo_service.h"
#include "program_dir.h"

#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using Result = platform::CredentialStore::Result;

namespace {

// Set by the restarted run; main checks it so the program restarts itself only once.
const char kPrivateKeyring[] = "PONDMERE_PRIVATE_KEYRING";

// Runs this program again inside a new D-Bus session with a new login keyring, unlocked, kept
// under a temporary home.
[[noreturn]] void restartWithPrivateKeyring(char* argv[])
{
    // HOME is a fresh temporary folder with the XDG folders under it, the daemon gets its unlock
    // password on stdin, "$@" runs this program, and its exit code is kept while HOME is deleted.
    static const char script[] =
        "export HOME=\"$(mktemp -d)\" || exit 1\n"
        "export XDG_DATA_HOME=\"$HOME/data\" XDG_CONFIG_HOME=\"$HOME/config\" XDG_CACHE_HOME=\"$HOME/cache\"\n"
        "printf pondmere-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1\n"
        "PONDMERE_PRIVATE_KEYRING=1 \"$@\"\n"
        "rc=$?\n"
        "rm -rf \"$HOME\"\n"
        "exit $rc\n";
    // Gives dbus-run-session -- sh -c script sh argv...; the second "sh" becomes $0, so argv[0]
    // becomes $1 and "$@" runs this program with all its arguments.
    std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--"), const_cast<char*>("sh"),
                            const_cast<char*>("-c"), const_cast<char*>(script), const_cast<char*>("sh")};
    for (char** a = argv; *a; ++a)
        args.push_back(*a);
    // execvp needs the argument list ended by a null pointer.
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit ends the process without running exit handlers.
    perror("dbus-run-session");
    _exit(1);
}

const QString kUser = QStringLiteral("qinghe");
const QString kPassword = QStringLiteral("qh123456");

}  // namespace

// store_ is created with the object, before initTestCase runs, under the service name
// "pondmere-test".
class TestCredentialStore : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::CredentialStore> store_ = platform::createSystemCredentialStore(QStringLiteral("pondmere-test"));

private slots:
    void initTestCase()
    {
        // Fails at once when no D-Bus session exists, and the probe write shows the keyring
        // accepts entries before the real tests start.
        QVERIFY(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
        QCOMPARE(store_->write(QStringLiteral("probe"), QStringLiteral("x")), Result::Ok);
    }

    void secretsRoundTrip_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << "qh123456";
        // Non-Latin text, both quote kinds and SQL-like text must come back unchanged.
        QTest::newRow("wide and quoted") << "密码'\"; drop table Login;--";
        QTest::newRow("long") << QString(4000, QChar(u'长'));
    }
    void secretsRoundTrip()
    {
        QFETCH(QString, secret);
        // The account name has a space and non-ASCII characters, so the key derived from it does
        // too.
        const QString key = login::passwordKey(QStringLiteral("园长 1"));
        QCOMPARE(store_->write(key, secret), Result::Ok);
        QString read;
        QCOMPARE(store_->read(key, read), Result::Ok);
        QCOMPARE(read, secret);
        QCOMPARE(store_->remove(key), Result::Ok);
        QCOMPARE(store_->read(key, read), Result::NotFound);
        // Removing a key that no longer exists still returns Ok.
        QCOMPARE(store_->remove(key), Result::Ok);  // gone already
    }

    void accountsAreKeptApart()
    {
        QCOMPARE(login::rememberPassword(*store_, QStringLiteral("a"), QStringLiteral("pa"), true), Result::Ok);
        QCOMPARE(login::rememberPassword(*store_, QStringLiteral("b"), QStringLiteral("pb"), true), Result::Ok);
        // Passing false for "a" forgets a's password; b's entry must survive it.
        QCOMPARE(login::rememberPassword(*store_, QStringLiteral("a"), QStringLiteral("pa"), false), Result::Ok);
        QString password = QStringLiteral("stale");
        // The stale value is overwritten with an empty string, and the call still returns Ok when
        // nothing is stored.
        QCOMPARE(login::rememberedPassword(*store_, QStringLiteral("a"), password), Result::Ok);
        QCOMPARE(password, QString());
        QCOMPARE(login::rememberedPassword(*store_, QStringLiteral("b"), password), Result::Ok);
        QCOMPARE(password, QStringLiteral("pb"));
    }

    void savedProxyPasswordComesFromTheStore()
    {
        QTemporaryDir dir;
        session::SessionData s;
        s.ProgramDirectory = dir.path() + QLatin1Char('/');
        QVERIFY(CreateDatabase(s.ProgramDirectory));
        // Starts true so the test sees SaveProxySettings actively set it to false.
        bool unavailable = true;
        QVERIFY(login::SaveProxySettings(s, *store_, {3, QStringLiteral("127.0.0.1"), QStringLiteral("1080"),
                                                      QStringLiteral("u"), QStringLiteral("代理密码")},
                                         unavailable));
        QVERIFY(!unavailable);
        // The database row keeps an empty ProxyPassword; the secret lives only in the store.
        QCOMPARE(configRows(s.ProgramDirectory, "select ProxyPassword as r from Login"), QStringList{""});
        // A fresh SessionData holding only the directory, so every proxy value checked below must
        // come from LoadSavedSignIn.
        session::SessionData next;
        next.ProgramDirectory = s.ProgramDirectory;
        const login::SavedSignIn loaded = login::LoadSavedSignIn(next, *store_);
        QVERIFY(loaded.loaded);
        QVERIFY(!loaded.storeUnavailable);
        QCOMPARE(next.UseProxy, 3);
        QCOMPARE(next.ProxyPassword, QStringLiteral("代理密码"));
    }

    // The real program: "记住密码" keeps the password in the store, not in the database; the
    // next start shows it; unticking forgets it again.
    void programRemembersThePassword()
    {
        DemoService service;
        QVERIFY2(service.start({}, {QStringLiteral("--sample")}), qPrintable(service.error()));
        ProgramDir dir;
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        QVERIFY(service.writeServerIni(dir.path()));
        // These variables drive the program's test hook: the report file name, the user and the
        // password typed into the window.
        qputenv("PONDMERE_TEST_LOGIN_REPORT", "login-report");
        qputenv("PONDMERE_TEST_LOGIN_USER", kUser.toUtf8());
        qputenv("PONDMERE_TEST_LOGIN_PASSWORD", kPassword.toUtf8());
        // Deletes the previous report before each run so an old one cannot satisfy the checks.
        const auto run = [&](const char* mode, const char* remember) {
            qputenv("PONDMERE_TEST_LOGIN", mode);
            qputenv("PONDMERE_TEST_LOGIN_REMEMBER", remember);
            QFile::remove(dir.file(QStringLiteral("login-report")));
            return dir.run(QStringLiteral("Pondmere"));
        };

        QCOMPARE(run("submit", "1"), 0);
        QCOMPARE(dir.messages(), QStringList());
        // Auto is 1 while UserInfo.psw stays empty: remembering did not put the password in the
        // database.
        QCOMPARE(configRows(dir.path(), "select Auto||'|'||(select psw from UserInfo) as r from Login"), QStringList{"1|"});
        // A cancel run only opens the window and reports what it showed, here the password read
        // back from the store.
        QCOMPARE(run("cancel", ""), 0);
        QByteArray report = dir.readFile(QStringLiteral("login-report"));
        QVERIFY2(report.contains("user=qinghe\npassword=qh123456\nremember=1\nstatus=\n"), report.constData());

        QCOMPARE(run("submit", "0"), 0);
        QCOMPARE(run("cancel", ""), 0);
        report = dir.readFile(QStringLiteral("login-report"));
        QVERIFY2(report.contains("user=qinghe\npassword=\nremember=0\n"), report.constData());
        // Reads the store under the program's own service name: after unticking, the user's key is
        // gone.
        auto program = platform::createSystemCredentialStore(QStringLiteral("Lumaqi-园长端"));
        QString password;
        QCOMPARE(program->read(login::passwordKey(kUser), password), Result::NotFound);
        QCOMPARE(dir.messages(), QStringList());
    }
};

int main(int argc, char* argv[])
{
    // The first run never returns from here; inside the private session the variable is set and
    // the tests run.
    if (!qEnvironmentVariableIsSet(kPrivateKeyring))
        restartWithPrivateKeyring(argv);
    QCoreApplication app(argc, argv);
    TestCredentialStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_credential_store.moc"
