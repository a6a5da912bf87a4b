// The demo service's update host: packages built from a release folder unpack back into exactly
// those files, and carry a signature that checks.
#include "db/db_connection.h"
#include "selfupdate/package_reader.h"
#include "selfupdate/package_signature.h"
#include "service_client.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The announced server version. It is both a start flag and the folder in every package URL;
// packages for other server versions must 404.
const QString kServerVersion = QStringLiteral("1.2.0.0");

// Creates the parent folders first. A failed open ends only this helper, reported as a test
// failure.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// relative path → bytes, of every file below folder
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files and every subfolder are included. Keys use / separators relative to folder, so
    // two trees compare regardless of where they sit.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

}  // namespace

// All files live in work_, a temporary folder deleted with the test object: the release tree, the
// key file, the service's data folder and the downloaded packages.
class ServiceUpdateTest : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    QString release_;
    selfupdate::SigningKey key_;
    DemoService service_;

private slots:
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        release_ = work_.filePath("release");
        QByteArray binary(300000, Qt::Uninitialized);
        // Filled from the index so the content varies across the file. Byte i keeps the low eight
        // bits of i times 7919 shifted right by 3, so byte 1 is 989 mod 256 = 221.
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((quint32(i) * 7919u) >> 3);
        writeFile(release_ + "/Pondmere", binary);
        writeFile(release_ + "/skin/login.png", QByteArray(5000, 'x'));
        // A non-ASCII file name, deep nesting and CRLF text must all survive packing and unpacking
        // unchanged.
        writeFile(release_ + "/font/方正卡通简体.ttf", "字体");
        writeFile(release_ + "/deep/er/still/readme.txt", "版本 1.2\r\n");
        key_ = selfupdate::generateSigningKey();
        // Only the private half goes to the service; the public half verifies signatures below.
        writeFile(work_.filePath("key.hex"), key_.privateKeyHex.toLatin1());
        QVERIFY2(service_.start(work_.filePath("data"), {"--release", release_, "--signing-key", work_.filePath("key.hex"),
                                                          "--server-version", kServerVersion}),
                 qPrintable(service_.error()));
    }

    void packageUnpacksIntoTheReleaseFiles()
    {
        // A package name is the installed version, a dash, then the server version.
        const QString name = "1.0.0.0-" + kServerVersion;
        const HttpAnswer package = httpGet(service_.url(QStringLiteral("/Master/%1/%2.zip").arg(kServerVersion, name)));
        QCOMPARE(package.status, 200);
        const QString packageFile = work_.filePath(name + ".zip");
        writeFile(packageFile, package.body);

        {
            // The package opens as a database with an updatecontent table. The enclosing scope
            // closes it before unpacking.
            CDbConnection db;
            db.open(packageFile);
            int rows = 0;
            for (CDbQuery q = db.runQuery("select * from updatecontent"); !q.atEnd(); q.advance(), ++rows)
                QVERIFY2(q.textColumn("dir").startsWith("\\" + name + "\\"), qPrintable(q.textColumn("dir")));
            // One row per release file.
            QCOMPARE(rows, 4);
        }

        const QString update = work_.filePath("update");
        const selfupdate::UnpackResult result = selfupdate::unpackPackage(packageFile, update);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The unpacked tree must match the release exactly and hold nothing else.
        QCOMPARE(filesBelow(update + "/" + name), filesBelow(release_));
        QCOMPARE(filesBelow(update).size(), 4);  // nothing outside the version's folder

        const HttpAnswer signature =
            httpGet(service_.url(QStringLiteral("/Master/%1/%2.zip.sig").arg(kServerVersion, name)));
        QCOMPARE(signature.status, 200);
        writeFile(packageFile + ".sig", signature.body);
        QVERIFY(selfupdate::verifyPackageFile(packageFile, packageFile + ".sig", key_.publicKeyHex));
        // A freshly generated key must not verify the same signature.
        QVERIFY(!selfupdate::verifyPackageFile(packageFile, packageFile + ".sig", selfupdate::generateSigningKey().publicKeyHex));
    }

    void eachInstalledVersionGetsItsOwnFolder()
    {
        const QString name = "0.9.1.7-" + kServerVersion;
        const HttpAnswer package = httpGet(service_.url(QStringLiteral("/Master/%1/%2.zip").arg(kServerVersion, name)));
        QCOMPARE(package.status, 200);
        const QString packageFile = work_.filePath("other.zip");
        writeFile(packageFile, package.body);
        CDbConnection db;
        db.open(packageFile);
        // The installed version from the URL names the folder, checked on the first row.
        QVERIFY(db.runQuery("select dir from updatecontent").textColumn("dir").startsWith("\\" + name + "\\"));
    }

    void onlyTheAnnouncedVersionIsPublished_data()
    {
        // Each path must be refused: a server version not announced, names that disagree, or an
        // installed version that is a folder name or hides a separator as %2F or %5C.
        QTest::addColumn<QString>("path");
        QTest::newRow("another server version") << "/Master/1.3.0.0/1.0.0.0-1.3.0.0.zip";
        QTest::newRow("names disagree") << "/Master/1.2.0.0/1.0.0.0-1.3.0.0.zip";
        QTest::newRow("a folder as installed version") << "/Master/1.2.0.0/..-1.2.0.0.zip";
        QTest::newRow("escaped separator") << "/Master/1.2.0.0/..%2F..%2Fx-1.2.0.0.zip";
        QTest::newRow("backslash") << "/Master/1.2.0.0/a%5Cb-1.2.0.0.zip";
    }
    void onlyTheAnnouncedVersionIsPublished()
    {
        QFETCH(QString, path);
        QCOMPARE(httpGet(service_.url(path)).status, 404);
        // Refused requests must create nothing, neither a folder for the other server version nor
        // a file above the data folder.
        QVERIFY(!QFileInfo::exists(work_.filePath("data/Master/1.3.0.0")));
        QVERIFY(!QFileInfo::exists(work_.filePath("x-1.2.0.0.zip")));
    }
};

QTEST_GUILESS_MAIN(ServiceUpdateTest)
#include "test_service_update.moc"
