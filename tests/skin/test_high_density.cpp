// The skin on a high-density screen (run at QT_SCALE_FACTOR=2): every picture has a twice-as-
// dense twin, the windows load it, size themselves by the plain one and draw it pixel for pixel.
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/main/main_frame_picture.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

QString skinDir()
{
    return qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/skin/");
}

QString dense(const QString& name)
{
    return QString(name).insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
}

QImage plainPixels(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    out.setDevicePixelRatio(1.0);
    return out;
}

}  // namespace

class TestHighDensity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void everyPictureHasATwiceAsDenseTwin()
    {
        const QStringList pictures = QDir(skinDir()).entryList(QDir::Files);
        int plain = 0;
        for (const QString& name : pictures) {
            if (name.contains(QLatin1String("@2x")))
                continue;
            ++plain;
            const QImage one(skinDir() + name);
            const QImage two(skinDir() + dense(name));
            QVERIFY2(!two.isNull(), qPrintable(dense(name)));
            QCOMPARE(two.size(), one.size() * 2);
        }
        QVERIFY(plain >= 30);
    }

    void theDensePictureIsLoadedAndSizedByThePlainOne()
    {
        const QImage image = loadSkinImage(skinDir() + QStringLiteral("but_01.bmp"));
        QCOMPARE(image.devicePixelRatio(), 2.0);
        QCOMPARE(skinImageSize(image), QImage(skinDir() + QStringLiteral("but_01.bmp")).size());
        QCOMPARE(skinSourceRect(image, QRect(3, 4, 10, 6)), QRect(6, 8, 20, 12));
    }

    // A skin button is as large as its plain picture and shows the dense one unscaled.
    void buttonsDrawTheDensePictureSharp()
    {
        CSkinButton button;
        const QString normal = skinDir() + QStringLiteral("but_01.bmp");
        button.setImages(normal, normal, normal, normal, QString());
        button.show();
        QCOMPARE(button.size(), QImage(normal).size());
        const QImage shot = plainPixels(button.grab().toImage());
        QCOMPARE(shot, plainPixels(QImage(skinDir() + dense(QStringLiteral("but_01.bmp")))));
    }

    // The main window's frame is built at the screen's density: its caption buttons come out of
    // the dense sprite where the hit areas are.
    void mainFrameIsBuiltDense()
    {
        MainFramePicture picture(QDir(skinDir()).absoluteFilePath(QStringLiteral("..")) + QLatin1Char('/'));
        QVERIFY(picture.rebuild(QSize(800, 530), QString(), 2.0));
        QCOMPARE(picture.frame().devicePixelRatio(), 2.0);
        QCOMPARE(picture.frame().size(), QSize(1600, 1060));
        // the background, left of the garden name and below the caption, is the dense picture itself
        QImage bk(skinDir() + QStringLiteral("bk@2x.png"));
        bk.setDevicePixelRatio(1.0);  // the reader takes "@2x" for a density of 2
        QImage canvas(bk.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(242, 252, 251));
        {
            QPainter p(&canvas);
            p.drawImage(0, 0, bk);
        }
        // the same up to rounding in the premultiplication
        const QImage built = plainPixels(picture.frame());
        int worst = 0;
        for (int y = 60; y < 180; ++y) {  // below the caption's words
            for (int x = 40; x < 240; ++x) {
                const QRgb a = built.pixel(x, y), b = canvas.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHighDensity test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_high_density.moc"
