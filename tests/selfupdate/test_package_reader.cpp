// Unpacking update packages: where files go, which rows carry none, and which packages are refused.
#include "package_fixture.h"
#include "selfupdate/entry_path.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/package_reader.h"

#include <QTemporaryDir>
#include <QTest>

using selfupdate::unpackPackage;

namespace {

// A program directory: the package and the update folder inside it, and one file beside them
// that no package may touch.
struct Install {
    QTemporaryDir root;
    QString update() const { return root.path() + QStringLiteral("/update"); }
    // The package lies inside the update folder, so every snapshot of update lists 1.0-1.1.zip
    // next to the unpacked files.
    QString package() const { return update() + QStringLiteral("/1.0-1.1.zip"); }
    Install()
    {
        QDir().mkpath(update());
        // keep.txt sits outside update. The refusal tests check that it still reads "installed".
        writeFile(root.path() + QStringLiteral("/keep.txt"), "installed");
    }
};

}  // namespace

class TestPackageReader : public QObject {
    Q_OBJECT
private slots:
    void builtPackageRoundTrips()
    {
        QTemporaryDir source;
        QByteArray binary;
        // 70000 bytes whose values cycle through 0 to 250, so the round trip covers every such
        // byte value across many compressed blocks.
        for (int i = 0; i < 70000; ++i)
            binary.append(char(i * 7919 % 251));
        writeFile(source.filePath("Pondmere"), binary);
        writeFile(source.filePath("skin/new/a.png"), "png bytes");
        writeFile(source.filePath(".hidden/x"), "dot folder");
        // A symlink to a.png. The count of 3 and the listing below show that it is not packaged.
        QVERIFY(QFile::link(source.filePath("skin/new/a.png"), source.filePath("link.png")));

        Install install;
        QString error;
        QVERIFY2(selfupdate::buildPackage(source.path(), "1.0-1.1", install.package(), &error), qPrintable(error));
        const selfupdate::UnpackResult result = unpackPackage(install.package(), install.update());
        QVERIFY2(result.ok, qPrintable(result.error));
        // Three files are written: the one in the dot folder counts and the link does not.
        QCOMPARE(result.filesWritten, 3);
        // Files land under a folder named by the version string passed to buildPackage.
        QCOMPARE(filesBelow(install.update()), (QStringList{"1.0-1.1.zip", "1.0-1.1/.hidden/x", "1.0-1.1/Pondmere",
                                                            "1.0-1.1/skin/new/a.png"}));
        QCOMPARE(readFile(install.update() + "/1.0-1.1/Pondmere"), binary);
        QCOMPARE(readFile(install.update() + "/1.0-1.1/skin/new/a.png"), QByteArray("png bytes"));
    }

    void rowsWithoutFileAreSkipped()
    {
        Install install;
        // No backslash, a size of 0, a null size, and a path ending in a backslash each make a row
        // that is skipped rather than a reason to refuse the package.
        writePackage(install.package(), {
            fileRow("top.txt", "no backslash"),
            {"\\1.0-1.1\\zero.txt", 0, zlibBytes("x")},
            {"\\1.0-1.1\\null.txt", QVariant(), zlibBytes("x")},
            fileRow("\\1.0-1.1\\folder\\", "no name"),
            fileRow("\\1.0-1.1\\a\\b.txt", "kept"),
            fileRow("\\top-level.txt", "at the top of update"),
            // only the length that the stream really has is written
            {"\\1.0-1.1\\short.txt", 100, zlibBytes("four")},
        });
        const selfupdate::UnpackResult result = unpackPackage(install.package(), install.update());
        QVERIFY2(result.ok, qPrintable(result.error));
        // A leading backslash followed by a single name puts top-level.txt straight into update
        // rather than into the version folder.
        QCOMPARE(filesBelow(install.update()),
                 (QStringList{"1.0-1.1.zip", "1.0-1.1/a/b.txt", "1.0-1.1/short.txt", "top-level.txt"}));
        QCOMPARE(readFile(install.update() + "/1.0-1.1/short.txt"), QByteArray("four"));
    }

    // Each bad row follows a good one, so the test sees what the reader leaves behind when it
    // stops partway through a package.
    void damagedPackagesAreRefused_data()
    {
        QTest::addColumn<QList<PackageRow>>("rows");
        QTest::addColumn<QString>("schema");
        const QString plain;
        const PackageRow good = fileRow("\\1.0-1.1\\first.txt", "first");
        auto bad = [&](const char* name, const PackageRow& row) {
            QTest::newRow(name) << QList<PackageRow>{good, row} << plain;
        };
        bad("parent", fileRow("\\..\\escaped.txt", "x"));
        bad("parent deeper", fileRow("\\1.0-1.1\\a\\..\\..\\..\\escaped.txt", "x"));
        bad("parent with slashes", fileRow("\\1.0-1.1/../../escaped.txt", "x"));
        // The space after the dots still makes a parent reference in Windows path handling, which
        // drops trailing spaces from a name.
        bad("parent as Windows reads it", fileRow("\\1.0-1.1\\.. \\..\\escaped.txt", "x"));
        // A leading double backslash names a network share rather than a folder inside update.
        bad("network path", fileRow("\\\\server\\share\\escaped.txt", "x"));
        bad("drive", fileRow("C:\\escaped.txt", "x"));
        bad("drive relative", fileRow("\\C:escaped\\x.txt", "x"));
        bad("rooted slash", fileRow("//tmp\\escaped.txt", "x"));
        bad("not zlib", {"\\1.0-1.1\\b.txt", 5, QByteArray("plain")});
        bad("no content", {"\\1.0-1.1\\b.txt", 5, QByteArray()});
        bad("larger than declared", {"\\1.0-1.1\\b.txt", 3, zlibBytes("longer than three")});
        // The cap is limits.maxFileSize, which the test sets to 4096, so 4097 is one byte over.
        bad("declared over the cap", {"\\1.0-1.1\\b.txt", 4096 + 1, zlibBytes("x")});
        // Truncated to 32 bits, 2^32+5 is 5, which is exactly the stream's real length. The row is
        // still refused.
        bad("declared over 4 GiB", {"\\1.0-1.1\\b.txt", (qint64(1) << 32) + 5, zlibBytes("12345")});
        // The declared size sits at the cap, but the stream inflates to 1 MiB, so the limit must
        // also hold while inflating.
        bad("inflates over the cap", {"\\1.0-1.1\\b.txt", 4096, zlibBytes(QByteArray(1 << 20, 'z'))});
        bad("negative size", {"\\1.0-1.1\\b.txt", -5, zlibBytes("12345")});
        bad("size is text", {"\\1.0-1.1\\b.txt", "five", zlibBytes("12345")});
        // These two rows bring their own schema and no rows. An empty schema column means the
        // default schema is used.
        QTest::newRow("no content column")
            << QList<PackageRow>{} << QStringLiteral("create table updatecontent (dir text, unpresize integer, other blob)");
        QTest::newRow("no table") << QList<PackageRow>{} << QStringLiteral("create table other (dir text, unpresize integer, content blob)");
    }
    void damagedPackagesAreRefused()
    {
        QFETCH(QList<PackageRow>, rows);
        QFETCH(QString, schema);
        Install install;
        QDir().mkpath(install.update() + "/1.0-1.1/a");
        if (schema.isEmpty())
            writePackage(install.package(), rows);
        else
            writePackage(install.package(), {}, schema);
        // Snapshots the whole program folder, not just update, so any write that escapes update
        // shows up in the comparison.
        const QStringList before = filesBelow(install.root.path());

        selfupdate::UnpackLimits limits;
        // A small cap keeps the over-the-cap rows cheap to build.
        limits.maxFileSize = 4096;
        const selfupdate::UnpackResult result = unpackPackage(install.package(), install.update(), limits);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QStringList after = filesBelow(install.root.path());
        after.removeAll("update/1.0-1.1/first.txt");  // rows before the damage stay, as unpacked
        QCOMPARE(after, before);
        QCOMPARE(readFile(install.root.path() + "/keep.txt"), QByteArray("installed"));
    }

    void notADatabase_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("<html>404 Not Found</html>\n");
        QTest::newRow("empty") << QByteArray();
        // Begins like an SQLite header but ends after 20 bytes.
        QTest::newRow("cut database") << QByteArray("SQLite format 3\0\x10\0\x01\x01", 20);
    }
    void notADatabase()
    {
        QFETCH(QByteArray, bytes);
        Install install;
        writeFile(install.package(), bytes);
        const selfupdate::UnpackResult result = unpackPackage(install.package(), install.update());
        // an empty file opens as an empty database that has no table
        QVERIFY(!result.ok);
        // Nothing is unpacked: the package file itself is the only file left.
        QCOMPARE(filesBelow(install.update()), QStringList{"1.0-1.1.zip"});
    }

    void missingPackage()
    {
        Install install;
        QVERIFY(!unpackPackage(install.package(), install.update()).ok);
        // A failed open must not leave a new, empty package file behind.
        QVERIFY(!QFile::exists(install.package()));
    }

    void entryPaths_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        using selfupdate::EntryPath;
        // resolveEntryPath splits dir on backslashes below the base "/u/update". Here "." parts
        // vanish, while "..bk.png" stays an ordinary name.
        QTest::newRow("leading separator") << "\\v\\skin\\bk.png" << int(EntryPath::File) << "/u/update/v/skin/bk.png";
        QTest::newRow("no leading separator") << "v\\bk.png" << int(EntryPath::File) << "/u/update/v/bk.png";
        QTest::newRow("dot") << "\\v\\.\\bk.png" << int(EntryPath::File) << "/u/update/v/bk.png";
        QTest::newRow("dots in a name") << "\\v\\..bk.png" << int(EntryPath::File) << "/u/update/v/..bk.png";
        // With no backslash at all the row is Skip, even when slashes and parent parts are
        // present.
        QTest::newRow("no backslash") << "bk.png" << int(EntryPath::Skip) << "";
        QTest::newRow("no backslash, slash") << "v/../../bk.png" << int(EntryPath::Skip) << "";
        // A path that resolves to the base folder itself, or one containing a NUL character, is
        // Refused.
        QTest::newRow("only a dot") << "\\." << int(EntryPath::Refused) << "";
        QTest::newRow("nul") << QStringLiteral("\\v\\a") + QChar(0) + QStringLiteral("b") << int(EntryPath::Refused) << "";
    }
    void entryPaths()
    {
        QFETCH(QString, dir);
        QFETCH(int, kind);
        QFETCH(QString, path);
        const selfupdate::EntryPath got = selfupdate::resolveEntryPath(dir, "/u/update");
        QCOMPARE(int(got.kind), kind);
        QCOMPARE(got.path, path);
    }
};

QTEST_GUILESS_MAIN(TestPackageReader)
#include "test_package_reader.moc"
