// The windows' one font family and the garden name's face: the cartoon font when the program
// directory has it, else the open-licence face the build puts in font/.
#include "platform/fonts.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void theBuildShipsTheGardenFace()
    {
        const QString font = qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/font/LXGWWenKai-Regular.ttf");
        QVERIFY2(QFile::exists(font), qPrintable(font));
        QVERIFY(QFile::exists(qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/font/LXGWWenKai-LICENSE.txt")));
    }

    void theShippedFaceStandsInForTheCartoonFont()
    {
        QTemporaryDir dir;
        const QString program = dir.path() + QLatin1Char('/');
        QCOMPARE(addCartoonFont(program), -1);  // no font folder at all
        QVERIFY(QDir(dir.path()).mkdir("font"));
        QVERIFY(QFile::copy(qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/font/LXGWWenKai-Regular.ttf"),
                            program + QStringLiteral("font/LXGWWenKai-Regular.ttf")));
        const int id = addCartoonFont(program);
        QVERIFY(id >= 0);
        QFont cartoon(QString::fromUtf8(kCartoonFontFamily));
        QCOMPARE(QFontInfo(cartoon).family(), QString::fromUtf8(kShippedCartoonFamily));
        removePrivateFont(id);
    }

    void windowsFacesAreDrawnInTheUiFamily()
    {
        useUiFontFamily();
        QCOMPARE(QGuiApplication::font().family(), uiFontFamily());
        for (const char* face : {"宋体", "黑体", "微软雅黑"})
            QCOMPARE(QFontInfo(QFont(QString::fromUtf8(face))).family(), uiFontFamily());
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
