// Package signatures: Ed25519 over the package bytes, published as hex text beside the package.
#include "package_fixture.h"
#include "selfupdate/package_signature.h"

#include <QTemporaryDir>
#include <QTest>

using namespace selfupdate;

class TestSignature : public QObject {
    Q_OBJECT
private slots:
    void signedPackageVerifies()
    {
        QTemporaryDir dir;
        const QString package = dir.filePath("p.zip");
        // 22 bytes with a NUL inside, so the signature must cover the whole file, not a C string.
        writeFile(package, QByteArray("package bytes\0with nul", 22));
        const SigningKey key = generateSigningKey();
        // 64 hex characters make a 32-byte Ed25519 public key.
        QCOMPARE(key.publicKeyHex.size(), 64);
        QVERIFY(signPackageFile(package, key.privateKeyHex));
        QVERIFY(verifyPackageFile(package, package + kSignatureSuffix, key.publicKeyHex));
        // Uppercase hex is accepted as the same key.
        QVERIFY(verifyPackageFile(package, package + kSignatureSuffix, key.publicKeyHex.toUpper()));
    }

    // Everything that must not pass for a valid signature.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("package changed") << "package";
        QTest::newRow("other key") << "key";
        QTest::newRow("signature changed") << "signature";
        QTest::newRow("raw signature bytes") << "raw";
        QTest::newRow("signature cut short") << "short";
        QTest::newRow("signature missing") << "missing";
        QTest::newRow("signature not hex") << "nothex";
        QTest::newRow("key not hex") << "badkey";
        QTest::newRow("key empty") << "nokey";
    }
    void refusals()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString package = dir.filePath("p.zip");
        const QString signature = package + kSignatureSuffix;
        writeFile(package, "package bytes");
        const SigningKey key = generateSigningKey();
        QVERIFY(signPackageFile(package, key.privateKeyHex));
        QString publicKey = key.publicKeyHex;
        // The signature as bytes, decoded from the hex text in the .sig file, from which the
        // damaged variants below are made.
        const QByteArray raw = QByteArray::fromHex(readFile(signature).trimmed());
        if (what == "package")
            writeFile(package, "package bytez");
        else if (what == "key")
            publicKey = generateSigningKey().publicKeyHex;
        else if (what == "signature") {
            QByteArray changed = raw;
            // Flips the lowest bit of byte 10, a change of a single bit.
            changed[10] = char(changed[10] ^ 1);
            writeFile(signature, changed.toHex());
        } else if (what == "raw")
            writeFile(signature, raw);
        else if (what == "short")
            writeFile(signature, raw.left(63).toHex());
        else if (what == "missing")
            QFile::remove(signature);
        else if (what == "nothex")
            writeFile(signature, raw.toHex().replace(0, 2, "zz"));
        else if (what == "badkey")
            publicKey.replace(0, 2, "g0");
        else if (what == "nokey")
            publicKey.clear();
        QVERIFY(!verifyPackageFile(package, signature, publicKey));
    }
};

QTEST_GUILESS_MAIN(TestSignature)
#include "test_signature.moc"
