// The version split and the pairwise comparison that decides between no, a minor and a major update.
#include "selfupdate/self_update.h"
#include "selfupdate/update_folder.h"
#include "selfupdate/version.h"

#include <QTest>

using selfupdate::UpdateKind;

// Registered so that UpdateKind can be a QTest data column.
Q_DECLARE_METATYPE(selfupdate::UpdateKind)

namespace {
selfupdate::UpdateSettings settings(const QString& programDirectory, const QString& host)
{
    selfupdate::UpdateSettings s;
    s.programDirectory = programDirectory;
    s.updateHost = host;
    return s;
}
}  // namespace

class TestVersion : public QObject {
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<long long>>("fields");
        QTest::newRow("full") << "1.2.3.4" << QList<long long>{1, 2, 3, 4};
        QTest::newRow("empty") << "" << QList<long long>{0, 0, 0, 0};
        QTest::newRow("short") << "7.8" << QList<long long>{7, 8, 0, 0};
        // Each field takes its leading digits, and a field with none reads 0. So "3x.04b.y.12 "
        // gives 3, 4, 0, 12, and a missing field is also 0.
        QTest::newRow("leading digits") << "3x.04b.y.12 " << QList<long long>{3, 4, 0, 12};
        // The fourth field ends at the next dot, and the rest of the text is ignored.
        QTest::newRow("rest after third dot") << "1.2.3.4.5" << QList<long long>{1, 2, 3, 4};
        QTest::newRow("empty fields") << "..5" << QList<long long>{0, 0, 5, 0};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QList<long long>, fields);
        const selfupdate::VersionFields got = selfupdate::splitVersion(text);
        QCOMPARE(QList<long long>(got.begin(), got.end()), fields);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<UpdateKind>("kind");
        QTest::newRow("first field") << "1.9.9.9" << "2.0.0.0" << UpdateKind::Major;
        // A rise in the first or second field is Major. A rise only in the third or fourth is
        // Minor.
        QTest::newRow("second field") << "1.0.0.0" << "1.1.0.0" << UpdateKind::Major;
        QTest::newRow("fourth field") << "1.2.3.4" << "1.2.3.5" << UpdateKind::Minor;
        QTest::newRow("third field") << "1.2.3.4" << "1.2.4.0" << UpdateKind::Minor;
        QTest::newRow("pairwise, not by significance") << "1.1.0.0" << "1.0.5.0" << UpdateKind::Minor;
        QTest::newRow("lower in every field") << "2.2.2.2" << "1.1.1.1" << UpdateKind::None;
        QTest::newRow("equal") << "1.2.3.4" << "1.2.3.4" << UpdateKind::None;
        QTest::newRow("server empty") << "1.2.3.4" << "" << UpdateKind::None;
        QTest::newRow("nothing installed") << "" << "0.0.0.1" << UpdateKind::Minor;
    }
    void compare()
    {
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(UpdateKind, kind);
        QCOMPARE(selfupdate::compareVersions(local, server), kind);
        // The static check agrees with compareVersions for plain versions.
        QCOMPARE(selfupdate::SelfUpdate::check(local, server), kind);
    }

    // The versions name the package file and its folder: a path in either never starts a download.
    void pathsInVersionsAreRefused_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::newRow("server up") << "1.0.0.0" << "2.0.0.0/../../../x";
        QTest::newRow("server backslash") << "1.0.0.0" << "2.0\\..\\..\\x";
        // A drive prefix in front of digits is refused, even though splitting would still find
        // numbers in it.
        QTest::newRow("server drive") << "1.0.0.0" << "C:2.0.0.0";
        QTest::newRow("local") << "1.0/../.." << "2.0.0.0";
    }
    void pathsInVersionsAreRefused()
    {
        QFETCH(QString, local);
        QFETCH(QString, server);
        QCOMPARE(selfupdate::SelfUpdate::check(local, server), UpdateKind::None);
        // and so no download starts for them
        const selfupdate::SelfUpdate update(settings("/nowhere/", "127.0.0.1:1"), local, server);
        // The instance check refuses them as well, so a run built on these versions never reaches
        // a download.
        QCOMPARE(update.check(), UpdateKind::None);
    }

    void packageAddress()
    {
        selfupdate::SelfUpdate update(settings("/opt/p/", "up.example:8080"),
                                      QStringLiteral("1.0.0.0"), QStringLiteral("1.0.0.12"));
        QCOMPARE(update.packageUrl(), QStringLiteral("http://up.example:8080/Master/1.0.0.12/1.0.0.0-1.0.0.12.zip"));
        QCOMPARE(update.packageFile(), "/opt/p/" + selfupdate::updateFolderName() + "/1.0.0.0-1.0.0.12.zip");
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "test_version.moc"
