// The status line: texts from a page's signal, emitted on any thread, sized to the text and placed at the bottom-left of
// the parent's client area, hidden after the given time; 0 keeps the text, -1 only re-positions.
#include "platform/fonts.h"
#include "ui/controls/gdi_font.h"
#include "ui/main/my_status_bar.h"

#include <QFontMetrics>
#include <QTest>
#include <thread>

namespace {

// A parent with the main window's borders, so that its client area is its contents rectangle.
struct Parent : QWidget {
    Parent()
    {
        setContentsMargins(6, 60, 6, 20);
        resize(800, 530);
    }
};

QSize textSize(const QString& text)
{
    const QFontMetrics metrics(gdiFont(platform::uiFontFamily(), 16, 400));
    return QSize(metrics.horizontalAdvance(text) + 2 * CMyStatusBar::kPadding, metrics.height());
}

// Stands for a page whose worker reports progress.
class Page : public QObject {
    Q_OBJECT
signals:
    void statusText(const QString& text, int displayMs);
};

}  // namespace

class TestMyStatusBar : public QObject {
    Q_OBJECT
private slots:
    void textFromAWorkerIsSizedAndPlaced()
    {
        Parent parent;
        parent.show();
        CMyStatusBar bar(&parent);
        bar.hide();
        const QString text = QStringLiteral("正在向服务器获取信息中...");
        Page page;
        connect(&page, &Page::statusText, &bar, &CMyStatusBar::showText);
        std::thread worker([&] { emit page.statusText(text, 0); });
        QTRY_VERIFY(bar.isVisible());
        worker.join();
        QCOMPARE(bar.text(), text);
        const QSize size = textSize(text);
        QCOMPARE(bar.geometry(), QRect(QPoint(6 + 1, 60 + 450 - size.height() - 1), size));
    }

    void displayTime_data()
    {
        QTest::addColumn<int>("firstMs");
        QTest::addColumn<int>("secondMs");
        QTest::addColumn<bool>("visibleAfter");
        QTest::newRow("timed text disappears") << 150 << -2 << false;
        QTest::newRow("0 keeps the text") << 0 << -2 << true;
        QTest::newRow("0 after a timed text keeps the new text") << 150 << 0 << true;
        QTest::newRow("a later timed text restarts the time") << 0 << 150 << false;
    }
    void displayTime()
    {
        QFETCH(int, firstMs);
        QFETCH(int, secondMs);
        QFETCH(bool, visibleAfter);
        Parent parent;
        parent.show();
        CMyStatusBar bar(&parent);
        bar.showText(QStringLiteral("first"), firstMs);
        QVERIFY(bar.isVisible());
        QString last = QStringLiteral("first");
        if (secondMs != -2) {
            last = QStringLiteral("second text");
            bar.showText(last, secondMs);
        }
        QTest::qWait(400);
        QCOMPARE(bar.isVisible(), visibleAfter);
        QCOMPARE(bar.text(), visibleAfter ? last : QString());
        if (!visibleAfter)
            QCOMPARE(bar.size(), QSize(0, 0));
    }

    void minusOneOnlyRepositions()
    {
        Parent parent;
        parent.show();
        CMyStatusBar bar(&parent);
        const QString text = QStringLiteral("关闭窗口中");
        bar.showText(text, 300);
        parent.resize(900, 600);
        bar.showText(QString(), -1);
        QCOMPARE(bar.text(), text);
        const QSize size = textSize(text);
        QCOMPARE(bar.geometry(), QRect(QPoint(7, 60 + 520 - size.height() - 1), size));
        // the running time still applies
        QTRY_VERIFY(!bar.isVisible());
        // and a re-position of an empty line shows nothing
        bar.showText(QString(), -1);
        QVERIFY(!bar.isVisible());
    }

    void paintsTheTextOnItsColour()
    {
        Parent parent;
        parent.show();
        CMyStatusBar bar(&parent);
        bar.showText(QStringLiteral("WWWW"), 0);
        const QImage image = bar.grab().toImage();
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(214, 242, 243));
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = image.pixelColor(x, image.height() / 2) != QColor(214, 242, 243);
        QVERIFY(ink);
    }
};

QTEST_MAIN(TestMyStatusBar)
#include "test_my_status_bar.moc"
