// The updater's window: its place, its text, and that nothing but the finished install ends it.
#include "selfupdate/update_folder.h"
#include "updater/updater_dlg.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How many pixels of the rectangle differ from the background colour.
int inkIn(const QImage& image, const QRect& rect, QRgb background)
{
    // Both edges are inclusive because QRect::bottom() and right() are top + height - 1 and left +
    // width - 1. For example, QRect(0, 0, 200, 9) covers rows 0 to 8 and columns 0 to 199, which
    // is 1800 pixels.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += image.pixel(x, y) != background;
    return ink;
}

}  // namespace

class TestUpdaterDlg : public QObject {
    Q_OBJECT
private slots:
    // Checks the window's title, its 200x100 size, its place at the centre of the primary screen
    // and its drawn text. It then checks that no close request or key ends it.
    void windowCannotBeClosed()
    {
        QTemporaryDir dir;
        CUpdaterDlg dialog(dir.path() + QLatin1Char('/'));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("更新程序"));
        QCOMPARE(dialog.size(), QSize(200, 100));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The top-left corner sits half a screen in, less half the window. On a 1920x1080 screen
        // that gives (960 - 100, 540 - 50) = (860, 490).
        QCOMPARE(dialog.pos(), QPoint(screen.width() / 2 - 100, screen.height() / 2 - 50));

        const QImage image = dialog.grab().toImage();
        // The bottom-right pixel is taken as the background, on the premise that nothing is drawn
        // in that corner.
        const QRgb background = image.pixel(199, 99);
        QVERIFY(inkIn(image, QRect(10, 10, 120, 30), background) > 20);  // "更新中....."
        // The top 9 rows and left 9 columns must hold no ink, so the text begins no nearer the
        // edge than (10, 10).
        QCOMPARE(inkIn(image, QRect(0, 0, 200, 9), background), 0);
        QCOMPARE(inkIn(image, QRect(0, 0, 9, 100), background), 0);

        // close() returns false when the close is refused. Escape and Return, which end a QDialog
        // by default, must leave it visible too.
        QVERIFY(!dialog.close());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
    }

    // The worker's post ends the window, after main.ini is written.
    void finishedInstallEndsTheWindow()
    {
        QTemporaryDir dir;
        const QString program = dir.path() + QLatin1Char('/');
        // An update subfolder whose name pairs the version=1.0 and server_version=1.1 written to
        // main.ini below.
        QDir().mkpath(program + selfupdate::updateFolderName() + "/1.0-1.1");
        QFile ini(program + "main.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Login]\nversion=1.0\nserver_version=1.1\ncan_update=1\n");
        ini.close();

        CUpdaterDlg dialog(program);
        dialog.show();
        dialog.startWorker();
        // The worker runs without blocking the test, so the check polls for up to 10 s. Accepted
        // shows the window ended through accept and not by a rejection.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // After the install the update folder is gone, and main.ini holds the new version with
        // can_update cleared.
        QVERIFY(!QFile::exists(program + selfupdate::updateFolderName()));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray written = ini.readAll();
        QVERIFY(written.contains("version=1.1"));
        QVERIFY(written.contains("can_update=0"));
    }
};

QTEST_MAIN(TestUpdaterDlg)
#include "test_updater_dlg.moc"
