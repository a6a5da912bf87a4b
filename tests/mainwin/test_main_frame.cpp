// The main window's frame geometry: hit codes, caption buttons and their sprite cells, the outline
// and the place of the pages.
#include "ui/main/main_frame.h"

#include <QTest>

using namespace main_frame;

// Checks the frame's geometry functions directly on sizes, with no window involved.
class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    // For an 800 x 530 window, the left border takes columns 0 to 5 and the right 797 to 799. The
    // top takes rows 0 to 2, the bottom 527 to 529, and the caption rows 3 to 59. Corners exist
    // only within the top and bottom rows, so (3,2) is top-left but (3,3) is left.
    void hitCodes_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("hit");
        // an 800 x 530 window
        QTest::newRow("left border") << QPoint(0, 200) << int(HTLEFT);
        QTest::newRow("left border, last column") << QPoint(5, 200) << int(HTLEFT);
        QTest::newRow("top-left") << QPoint(3, 2) << int(HTTOPLEFT);
        QTest::newRow("left, row 3 is no corner") << QPoint(3, 3) << int(HTLEFT);
        QTest::newRow("bottom-left") << QPoint(5, 527) << int(HTBOTTOMLEFT);
        QTest::newRow("left, row H-4 is no corner") << QPoint(5, 526) << int(HTLEFT);
        QTest::newRow("right border starts at W-3") << QPoint(797, 200) << int(HTRIGHT);
        QTest::newRow("W-4 is not the right border") << QPoint(796, 200) << int(HTCLIENT);
        QTest::newRow("top-right") << QPoint(799, 0) << int(HTTOPRIGHT);
        QTest::newRow("bottom-right") << QPoint(799, 529) << int(HTBOTTOMRIGHT);
        QTest::newRow("top") << QPoint(400, 2) << int(HTTOP);
        QTest::newRow("caption below the top") << QPoint(400, 3) << int(HTCAPTION);
        QTest::newRow("caption, last row") << QPoint(400, 59) << int(HTCAPTION);
        QTest::newRow("client from row 60") << QPoint(400, 60) << int(HTCLIENT);
        QTest::newRow("bottom") << QPoint(400, 527) << int(HTBOTTOM);
        QTest::newRow("bottom border is client above H-3") << QPoint(400, 526) << int(HTCLIENT);
        // hitTest gives the caption buttons no code of their own.
        QTest::newRow("caption button area is caption") << QPoint(780, 10) << int(HTCAPTION);
    }
    void hitCodes()
    {
        QFETCH(QPoint, point);
        QFETCH(int, hit);
        QCOMPARE(hitTest(point, QSize(800, 530)), hit);
    }

    // The buttons, 28, 28 and 26 pixels wide and 24 high, sit edge to edge. Normally the close
    // button ends at x 799 with top 2. When maximised, the right edge is 800 minus the frame width
    // and the top equals the frame height. For a frame of 8 x 7 this gives close 766 to 792,
    // maximise 738 to 766 and minimise 710 to 738, from row 7.
    void captionButtons_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("frameWidth");
        QTest::addColumn<int>("frameHeight");
        QTest::addColumn<QRect>("minimise");
        QTest::addColumn<QRect>("maximise");
        QTest::addColumn<QRect>("close");
        // rectangles given as (left, top)-(right, bottom), right and bottom exclusive
        auto box = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
        QTest::newRow("normal") << false << 8 << 8 << box(717, 2, 745, 26) << box(745, 2, 773, 26)
                                << box(773, 2, 799, 26);
        QTest::newRow("maximised with a system frame") << true << 8 << 7 << box(710, 7, 738, 31)
                                                       << box(738, 7, 766, 31) << box(766, 7, 792, 31);
        QTest::newRow("maximised without one") << true << 0 << 0 << box(718, 0, 746, 24) << box(746, 0, 774, 24)
                                               << box(774, 0, 800, 24);
    }
    void captionButtons()
    {
        QFETCH(bool, maximised);
        QFETCH(int, frameWidth);
        QFETCH(int, frameHeight);
        const auto rects = captionButtonRects(800, maximised, SystemFrame{frameWidth, frameHeight});
        QTEST(rects[Minimise], "minimise");
        QTEST(rects[Maximise], "maximise");
        QTEST(rects[Close], "close");
    }

    // One sprite row holds all cells, each 24 high. Minimise state n starts at 28n, maximise at 84
    // + 28n, and close at 168 + 26n with 26-wide cells.
    void spriteCells()
    {
        for (int state : {Normal, Pressed, Hover}) {
            QCOMPARE(spriteSource(Minimise, state), QRect(state * 28, 0, 28, 24));
            QCOMPARE(spriteSource(Maximise, state), QRect(84 + state * 28, 0, 28, 24));
            QCOMPARE(spriteSource(Close, state), QRect(168 + state * 26, 0, 26, 24));
        }
    }

    // The corner pixels themselves fall outside the outline, while pixels two along either edge
    // stay inside. The bounding rectangle remains the full 100 x 50.
    void outlineCutsTwoPixelCorners()
    {
        const QRegion shape(windowOutline(QSize(100, 50)), Qt::WindingFill);
        for (QPoint outside : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 49), QPoint(99, 49)})
            QVERIFY2(!shape.contains(outside), qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
        for (QPoint inside : {QPoint(2, 0), QPoint(0, 2), QPoint(97, 0), QPoint(99, 2), QPoint(50, 25), QPoint(2, 49)})
            QVERIFY2(shape.contains(inside), qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
        QCOMPARE(shape.boundingRect(), QRect(0, 0, 100, 50));
    }

    // The client of 800 x 530 is always 788 x 450 at (6, 60). A normal page starts 30 rows down
    // and fills 788 x 420. Maximised without a frame it is inset 6 on each side, giving 776 wide.
    // With a frame of 8 x 7, x becomes 6 - 8 = -2, the width 776 + 2 x 8 = 792, and the height 420
    // - 7 = 413.
    void clientAndPages_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("frameWidth");
        QTest::addColumn<int>("frameHeight");
        QTest::addColumn<QRect>("page");
        // client of an 800 x 530 window: 788 x 450
        QTest::newRow("normal") << false << 8 << 8 << QRect(0, 30, 788, 420);
        QTest::newRow("maximised") << true << 8 << 7 << QRect(-2, 30, 792, 413);
        QTest::newRow("maximised without a system frame") << true << 0 << 0 << QRect(6, 30, 776, 420);
    }
    void clientAndPages()
    {
        QFETCH(bool, maximised);
        QFETCH(int, frameWidth);
        QFETCH(int, frameHeight);
        QCOMPARE(clientRect(QSize(800, 530)), QRect(6, 60, 788, 450));
        QTEST(pageRect(QSize(788, 450), maximised, SystemFrame{frameWidth, frameHeight}), "page");
    }
};

// Only geometry is computed, so no widget application is created.
QTEST_GUILESS_MAIN(TestMainFrame)
#include "test_main_frame.moc"
