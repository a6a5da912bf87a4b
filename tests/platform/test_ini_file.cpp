/*
 * Tests the INI reader and writer of the platform layer against a temporary main.ini. Each read
 * case writes raw bytes first and then asks for one key with a buffer size, so encoding, trimming,
 * quoting and truncation are all checked through readProfileString. The write cases check that
 * writeProfileString changes only the targeted key and keeps comments, blank lines and CRLF
 * endings, and profileInt is checked on its own.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("main.ini")); }
    // The QVERIFY here only returns from this helper, so a failed open leaves the calling test
    // running with the old file.
    void writeFile(const QByteArray& bytes)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readFile()
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("buffer");
        QTest::addColumn<QString>("expected");
        const QByteArray ini = "; comment\r\n[Login]\r\ncan_update = 1 \r\nversion=1.0.5.0\r\nempty=\r\n"
                               "[Other]\r\ncan_update=7\r\n";
        QTest::newRow("value trimmed") << ini << "Login" << "can_update" << 40 << "1";
        QTest::newRow("names case-insensitive") << ini << "login" << "VERSION" << 40 << "1.0.5.0";
        QTest::newRow("buffer keeps N-1") << ini << "Login" << "version" << 4 << "1.0";
        QTest::newRow("missing key") << ini << "Login" << "server_version" << 12 << "";
        QTest::newRow("missing section") << ini << "Nope" << "version" << 40 << "";
        QTest::newRow("empty value") << ini << "Login" << "empty" << 40 << "";
        QTest::newRow("other section not mixed") << ini << "Other" << "can_update" << 40 << "7";
        QTest::newRow("quotes stripped") << QByteArray("[Login]\nversion=\"2.0\"\n") << "Login" << "version" << 40 << "2.0";
        // A little-endian UTF-16 file with its byte-order mark; the length 24 is given because the
        // embedded zero bytes would otherwise end the array at the first one.
        QTest::newRow("utf-16 file") << QByteArray("\xFF\xFE[\0L\0o\0g\0i\0n\0]\0\n\0k\0=\0v\0", 24) << "Login" << "k" << 40 << "v";
        QTest::newRow("chinese") << QByteArray("[Login]\nname=园长\n") << "Login" << "name" << 40 << QStringLiteral("园长");
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, buffer);
        QFETCH(QString, expected);
        writeFile(file);
        // The default is an empty string, so the missing-key and missing-section rows expect it
        // back.
        QCOMPARE(readProfileString(section, key, QString(), buffer, path()), expected);
    }

    void missingFileReadsEmpty()
    {
        QCOMPARE(readProfileString("Login", "can_update", "", 40, dir.filePath("absent.ini")), QString());
    }

    void writeKeepsEverythingElse()
    {
        writeFile("; keep me\r\n[Login]\r\nversion=1.0\r\nauto_get_msg=1\r\n\r\n[Other]\r\nx=y\r\n");
        QVERIFY(writeProfileString("Login", "version", "1.1", path()));
        QVERIFY(writeProfileString("Login", "can_update", "0", path()));
        QVERIFY(writeProfileString("New", "a", "b", path()));
        // The replaced value stays in place, a new key goes after the last key of its section but
        // before the blank line, and a new section is appended at the end, all with CRLF.
        QCOMPARE(readFile(),
                 QByteArray("; keep me\r\n[Login]\r\nversion=1.1\r\nauto_get_msg=1\r\ncan_update=0\r\n\r\n"
                            "[Other]\r\nx=y\r\n[New]\r\na=b\r\n"));
    }

    void writeCreatesFile()
    {
        const QString p = dir.filePath("fresh.ini");
        QVERIFY(writeProfileString("Login", "can_update", "1", p));
        QCOMPARE(readProfileString("Login", "can_update", "", 40, p), QString("1"));
    }

    void integerConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("non-numeric") << "yes" << 0;
        // Conversion stops at the first non-digit and skips leading blanks, so "12abc" gives 12
        // and " -3" gives -3.
        QTest::newRow("leading digits") << "12abc" << 12;
        QTest::newRow("negative") << " -3" << -3;
    }
    void integerConversion()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(profileInt(text), value);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
