/*
 * Exercises the skin library that draws its own frame around a QDialog: hit testing, the client
 * inset and undoing it, the painted frame, picture loading, the minimum size, caption dragging,
 * edge sizing and the caption buttons. SkinnedDialog sets up a dialog in the required order:
 * create the record, fill in window, caption height and fill colour, call SetSkin with the
 * background and button strip, then SkinDlg, then show. Its destructor calls UnSkinDlg before
 * DestroySkinDlgInfo. The tests read the record's fields, such as dragging, buttons and
 * paintedWidth, to check the library's state after each synthetic mouse event.
 */
#include "mouse_events.h"
#include "skinlib/quelm_skin.h"
#include "skinlib/skin_frame.h"
#include "skinlib/skin_hit_test.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace quelm_skin;

namespace {

// PONDMERE_BIN must name the built tree. If it is unset, the path starts at /skin/.
QString skinPath(const char* name)
{
    return qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/skin/") + QLatin1String(name);
}

// A dialog skinned the way the program's dialogs are.
struct SkinnedDialog {
    // extra adds window flags before skinning, such as the minimize, maximize or fixed-size hints.
    // The tests show that the buttons laid out and edge sizing depend on these flags.
    explicit SkinnedDialog(Qt::WindowFlags extra = {}, int captionHeight = 30)
    {
        dialog.setWindowFlags(dialog.windowFlags() | extra);
        dialog.setGeometry(100, 100, 500, 360);
        info = CreateSkinDlgInfo();
        info->window = &dialog;
        info->captionHeight = captionHeight;
        info->fillColour = 0x00FBFCF2;  // RGB(242,252,251)
        SetSkin(info, skinPath("bk.png"), skinPath("system_button.png"));
        SkinDlg(info);
        dialog.show();
    }
    // UnSkinDlg takes the record, so it runs while the record still exists, before
    // DestroySkinDlgInfo.
    ~SkinnedDialog()
    {
        UnSkinDlg(info);
        DestroySkinDlgInfo(info);
    }
    // (60, 15) lies inside the 30-pixel caption band, well left of the buttons on a 500-wide
    // dialog.
    QPoint caption() const { return QPoint(60, 15); }
    // destination stores right and bottom as exclusive. Subtracting 1 builds an inclusive QRect
    // before taking its centre.
    QPoint buttonCentre(int i) const { return QRect(QPoint(info->buttons->buttons[i].destination.left, info->buttons->buttons[i].destination.top), QPoint(info->buttons->buttons[i].destination.right - 1, info->buttons->buttons[i].destination.bottom - 1)).center(); }

    QDialog dialog;
    SKIN_DLG_INFO* info = nullptr;
};

}  // namespace

class TestSkinLibrary : public QObject {
    Q_OBJECT
private slots:
    void hitTestTable_data();
    void hitTestTable();
    void skinningInsetsTheClientAndUnskinningRestores();
    void frameIsFilledBlendedAndOutlined();
    void setSkinReportsTheStripLoad();
    void minimumSizeHoldsPerDimension_data();
    void minimumSizeHoldsPerDimension();
    void captionDragStopsOutsideTheWorkArea();
    void edgeSizingNeedsAThickFrame();
    void buttonsFollowHoverPressAndRelease();
    void pressOnCloseReleasedElsewhereDoesNothing();
    void maximizedWindowShowsRestoreGlyphAndCannotBeDragged();
};

void TestSkinLibrary::hitTestTable_data()
{
    QTest::addColumn<QPoint>("window");
    QTest::addColumn<bool>("thick");
    QTest::addColumn<int>("expected");
    // 400 x 300 window, caption 30, borders 4: the client starts at (4, 34)
    const struct { int x, y, code; const char* name; } cases[] = {
        {1, 298, HTBOTTOMLEFT, "left edge at the bottom"},  {1, 1, HTTOPLEFT, "left edge at the top"},
        {1, 150, HTLEFT, "left edge"},                        {398, 1, HTTOPRIGHT, "caption band, right, top"},
        {398, 20, HTRIGHT, "caption band, right"},            {200, 1, HTTOP, "top edge"},
        {200, 20, HTCAPTION, "caption"},                      {398, 298, HTBOTTOMRIGHT, "bottom right corner"},
        {398, 150, HTRIGHT, "right edge"},                    {200, 298, HTBOTTOM, "bottom edge"},
        {200, 150, HTCLIENT, "client"},                       {4, 34, HTCLIENT, "client's first pixel"},
        {395, 295, HTCLIENT, "just inside the client"},
    };
    // Each case gives two rows. With a thick frame the listed code is expected. With a thin frame
    // any sizing code becomes HTBORDER and every other code stays the same.
    for (const auto& c : cases) {
        QTest::addRow("%s, thick", c.name) << QPoint(c.x, c.y) << true << c.code;
        const int thin = isSizingCode(c.code) ? int(HTBORDER) : c.code;
        QTest::addRow("%s, thin", c.name) << QPoint(c.x, c.y) << false << thin;
    }
}

void TestSkinLibrary::hitTestTable()
{
    QFETCH(QPoint, window);
    QFETCH(bool, thick);
    QFETCH(int, expected);
    SKIN_DLG_INFO info;
    SKIN_BUTTON_TABLE table;
    info.buttons = &table;
    info.paintedWidth = 400;
    info.paintedHeight = 300;
    // The case points are in window coordinates, while hitTest takes client coordinates.
    // clientOrigin is subtracted, so (4, 34) becomes the client's (0, 0).
    QCOMPARE(hitTest(info, window - clientOrigin(info), thick), expected);
}

void TestSkinLibrary::skinningInsetsTheClientAndUnskinningRestores()
{
    QDialog dialog;
    const Qt::WindowFlags before = dialog.windowFlags();
    SKIN_DLG_INFO* info = CreateSkinDlgInfo();
    info->window = &dialog;
    info->captionHeight = 300;
    info->minWidth = 100;
    info->minHeight = 60;
    QVERIFY(SkinDlg(info) != 0);
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A 300-pixel caption plus the 4-pixel top border gives a top margin of 304. The other three
    // margins are the 4-pixel borders.
    QCOMPARE(dialog.contentsMargins(), QMargins(4, 304, 4, 4));
    // 300 + 4 + 4 = 308, so the minimum height is lifted from 60 to fit the caption and both
    // borders.
    QCOMPARE(info->minHeight, 308);  // raised to caption + top + bottom
    // SkinDlg keeps the previous procedure in the record. UnSkinDlg restores the flags and margins
    // and clears both the procedure and the frame.
    QVERIFY(info->savedProcedure != nullptr);
    UnSkinDlg(info);
    QCOMPARE(dialog.windowFlags(), before);
    QCOMPARE(dialog.contentsMargins(), QMargins());
    QCOMPARE(info->savedProcedure, nullptr);
    QCOMPARE(info->frame, nullptr);
    DestroySkinDlgInfo(info);
}

void TestSkinLibrary::frameIsFilledBlendedAndOutlined()
{
    QTemporaryDir dir;
    // A 10 x 10 half-transparent red background checks blending over the fill colour.
    QImage half(10, 10, QImage::Format_ARGB32);
    half.fill(QColor(255, 0, 0, 128));
    const QString bk = dir.filePath(QStringLiteral("half.png"));
    QVERIFY(half.save(bk));

    QDialog dialog;
    dialog.resize(200, 120);
    SKIN_DLG_INFO* info = CreateSkinDlgInfo();
    info->window = &dialog;
    info->minWidth = info->minHeight = 0;
    info->fillColour = 0x00FBFCF2;
    SetSkin(info, bk, skinPath("system_button.png"));
    SkinDlg(info);
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    // premultiplied red at alpha 128 over the fill
    const QColor blended = shot.pixelColor(5, 5);
    // Red at alpha 128 over (242, 252, 251) gives red 128 + 242*127/255 ≈ 248, green 252*127/255 ≈
    // 126 and blue 251*127/255 ≈ 125. A tolerance of 1 absorbs rounding.
    QVERIFY2(qAbs(blended.red() - 248) <= 1 && qAbs(blended.green() - 126) <= 1 && qAbs(blended.blue() - 125) <= 1,
             qPrintable(blended.name()));
    // (0, 100, 120) is expected on the top row and on the rightmost column, as the frame's
    // outline.
    QCOMPARE(shot.pixelColor(50, 0), QColor(0, 100, 120));
    QCOMPARE(shot.pixelColor(199, 60), QColor(0, 100, 120));
    // (2, 80) lies below the 10 x 10 background, so only the fill colour shows there.
    QCOMPARE(shot.pixelColor(2, 80), QColor(242, 252, 251));
    // corners cut by the window's shape
    QVERIFY(!dialog.mask().contains(QPoint(0, 0)));
    QVERIFY(dialog.mask().contains(QPoint(2, 2)));
    QVERIFY(!dialog.mask().contains(QPoint(199, 119)));
    UnSkinDlg(info);
    DestroySkinDlgInfo(info);
}

void TestSkinLibrary::setSkinReportsTheStripLoad()
{
    SKIN_DLG_INFO* info = CreateSkinDlgInfo();
    // A missing background still gives SKIN_S_OK with a null image, while a missing button strip
    // gives SKIN_E_FAIL. Only the strip's load decides the result.
    QCOMPARE(SetSkin(info, QStringLiteral("/nonexistent/bk.png"), skinPath("system_button.png")), SKIN_S_OK);
    QVERIFY(info->background->isNull());
    QCOMPARE(info->buttons->strip->size(), QSize(330, 24));
    QCOMPARE(SetSkin(info, skinPath("bk.png"), QStringLiteral("/nonexistent/strip.png")), SKIN_E_FAIL);
    QVERIFY(!info->background->isNull());
    QVERIFY(info->buttons->strip->isNull());

    // a window without its pictures still gets a frame
    QDialog dialog;
    dialog.resize(300, 200);
    info->window = &dialog;
    // With both pictures missing, SkinDlg still paints the outline and the fill.
    SetSkin(info, QStringLiteral("/nonexistent/bk.png"), QStringLiteral("/nonexistent/strip.png"));
    SkinDlg(info);
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    QCOMPARE(shot.pixelColor(100, 0), QColor(0, 100, 120));
    QCOMPARE(shot.pixelColor(100, 10), QColor(0, 0, 255));  // the record's default fill
    UnSkinDlg(info);
    DestroySkinDlgInfo(info);
}

void TestSkinLibrary::minimumSizeHoldsPerDimension_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("expected");
    // Each dimension is raised separately to the 400 x 300 minimum, so a request that is only too
    // narrow keeps its height.
    QTest::newRow("too narrow") << QSize(100, 500) << QSize(400, 500);
    QTest::newRow("too low") << QSize(500, 100) << QSize(500, 300);
    QTest::newRow("both") << QSize(10, 10) << QSize(400, 300);
    QTest::newRow("large enough") << QSize(450, 320) << QSize(450, 320);
}

void TestSkinLibrary::minimumSizeHoldsPerDimension()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, expected);
    SkinnedDialog d;
    d.dialog.resize(asked);
    // The minimum holds even for a programmatic resize, not only for mouse sizing.
    QCOMPARE(d.dialog.size(), expected);
}

void TestSkinLibrary::captionDragStopsOutsideTheWorkArea()
{
    SkinnedDialog d;
    // The work area is the primary screen's available geometry, and the points used below fall
    // left of it.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint start = d.dialog.mapToGlobal(d.caption());
    const QPoint origin = d.dialog.pos();
    pressAt(&d.dialog, d.caption());
    // A press in the caption starts a drag, recorded as dragging == 1.
    QCOMPARE(d.info->dragging, 1);
    dragTo(&d.dialog, start + QPoint(30, 20));
    // The window moves by exactly the cursor's offset from the press point.
    QCOMPARE(d.dialog.pos(), origin + QPoint(30, 20));
    // outside the work area the window stays where it is
    dragTo(&d.dialog, QPoint(work.left() - 50, start.y() + 20));
    dragTo(&d.dialog, QPoint(work.left() - 80, start.y() + 60));
    // Both points are left of the work area, so neither moves the window, even though the cursor
    // moved further.
    QCOMPARE(d.dialog.pos(), origin + QPoint(30, 20));
    // and follows again from the last point inside
    dragTo(&d.dialog, start + QPoint(40, 30));
    // Back inside, the position is the origin plus the whole offset from the press point, (40,
    // 30). It is not measured from where the cursor left the work area.
    QCOMPARE(d.dialog.pos(), origin + QPoint(40, 30));
    releaseAt(&d.dialog, d.dialog.mapFromGlobal(start + QPoint(40, 30)));
    QCOMPARE(d.info->dragging, 0);
    dragTo(&d.dialog, start + QPoint(90, 90));
    // After the release, dragging is 0 and further moves leave the window where it is.
    QCOMPARE(d.dialog.pos(), origin + QPoint(40, 30));
}

void TestSkinLibrary::edgeSizingNeedsAThickFrame()
{
    // With the fixed-size hint, an edge press neither resizes the window nor changes the cursor.
    SkinnedDialog fixed(Qt::MSWindowsFixedSizeDialogHint);
    const QSize before = fixed.dialog.size();
    // width - 2 lies within the 4-pixel right border, and y = 150 is well below the caption.
    const QPoint edge(before.width() - 2, 150);
    pressAt(&fixed.dialog, edge);
    dragTo(&fixed.dialog, fixed.dialog.mapToGlobal(edge) + QPoint(60, 0));
    releaseAt(&fixed.dialog, edge + QPoint(60, 0));
    QCOMPARE(fixed.dialog.size(), before);
    QCOMPARE(fixed.dialog.cursor().shape(), Qt::ArrowCursor);
    fixed.dialog.hide();

    SkinnedDialog sizable;
    const QPoint right(sizable.dialog.width() - 2, 150);
    const QPoint grab = sizable.dialog.mapToGlobal(right);
    hoverAt(&sizable.dialog, right);
    // Hovering the right border of a sizable dialog shows the horizontal sizing cursor.
    QCOMPARE(sizable.dialog.cursor().shape(), Qt::SizeHorCursor);
    pressAt(&sizable.dialog, right);
    dragTo(&sizable.dialog, grab + QPoint(60, 0));
    QCOMPARE(sizable.dialog.size(), before + QSize(60, 0));
    // never below the minimum width
    dragTo(&sizable.dialog, grab - QPoint(400, 0));
    // Dragging 400 pixels left of the grab point asks for 500 - 400 = 100 wide. The width stays at
    // the 400 minimum.
    QCOMPARE(sizable.dialog.width(), 400);
    sendMouseAt(&sizable.dialog, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
}

void TestSkinLibrary::buttonsFollowHoverPressAndRelease()
{
    SkinnedDialog d(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    const SKIN_BUTTON* b = d.info->buttons->buttons;
    // Buttons are laid out from the right in 28-pixel steps: close at 472, maximize at 444 and
    // minimize at 416 on the 500-wide dialog.
    QCOMPARE(b[2].destination.left, 500 - 28);
    QCOMPARE(b[1].destination.left, 500 - 56);
    QCOMPARE(b[0].destination.left, 500 - 84);
    hoverAt(&d.dialog, d.buttonCentre(0));
    QCOMPARE(b[0].state, int(SKIN_STATE_HOT));
    // Hovering moves button 0's source in the strip to x = 28.
    QCOMPARE(b[0].source.left, 28);
    hoverAt(&d.dialog, d.buttonCentre(2));
    // Hot follows the cursor, so moving onto button 2 returns button 0 to normal.
    QCOMPARE(b[0].state, int(SKIN_STATE_NORMAL));
    QCOMPARE(b[2].state, int(SKIN_STATE_HOT));
    pressAt(&d.dialog, d.buttonCentre(2));
    QCOMPARE(b[2].state, int(SKIN_STATE_PRESSED));
    // While pressed, the close button reads its image from 252 + 2 * 26 = 304 in the strip.
    QCOMPARE(b[2].source.left, 252 + 2 * 26);
    // A press on a caption button does not start a caption drag.
    QCOMPARE(d.info->dragging, 0);
    releaseAt(&d.dialog, d.buttonCentre(2));
    // Releasing on close hides the dialog. QTRY waits because the hiding may happen after
    // releaseAt returns.
    QTRY_VERIFY(!d.dialog.isVisible());
}

void TestSkinLibrary::pressOnCloseReleasedElsewhereDoesNothing()
{
    SkinnedDialog d;
    const SKIN_BUTTON& close = d.info->buttons->buttons[2];
    hoverAt(&d.dialog, d.buttonCentre(2));
    pressAt(&d.dialog, d.buttonCentre(2));
    dragTo(&d.dialog, d.dialog.mapToGlobal(QPoint(200, 15)));
    // Dragging off the pressed close button returns it to normal.
    QCOMPARE(close.state, int(SKIN_STATE_NORMAL));
    // coming back with the button still down does not re-arm it
    dragTo(&d.dialog, d.dialog.mapToGlobal(d.buttonCentre(2)));
    releaseAt(&d.dialog, d.buttonCentre(2));
    QTest::qWait(50);
    // The release back on close leaves the dialog open, because the press was dropped when the
    // cursor left the button.
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(close.state, int(SKIN_STATE_NORMAL));
}

void TestSkinLibrary::maximizedWindowShowsRestoreGlyphAndCannotBeDragged()
{
    SkinnedDialog d(Qt::WindowMaximizeButtonHint);
    d.dialog.showMaximized();
    QTRY_VERIFY(d.dialog.isMaximized());
    // QTRY waits until the library has laid out the frame at the maximized width.
    QTRY_COMPARE(d.info->paintedWidth, d.dialog.width());
    const int cx = d.dialog.width();
    const SKIN_BUTTON* b = d.info->buttons->buttons;
    // When maximized, the close button is offset by kSystemFrame from the top and right edges.
    QCOMPARE(b[2].destination.left, cx - kSystemFrame - 26);
    QCOMPARE(b[2].destination.top, kSystemFrame);
    // The maximize button's source moves to x = 84 while the window is maximized.
    QCOMPARE(b[1].source.left, 84);
    const QPoint origin = d.dialog.pos();
    pressAt(&d.dialog, d.caption());
    // A maximized window does not start a caption drag, and the following move leaves its position
    // unchanged.
    QCOMPARE(d.info->dragging, 0);
    dragTo(&d.dialog, d.dialog.mapToGlobal(d.caption()) + QPoint(30, 30));
    QCOMPARE(d.dialog.pos(), origin);
    releaseAt(&d.dialog, d.caption());
    // the maximize button restores
    hoverAt(&d.dialog, d.buttonCentre(1));
    pressAt(&d.dialog, d.buttonCentre(1));
    releaseAt(&d.dialog, d.buttonCentre(1));
    QTRY_VERIFY(!d.dialog.isMaximized());
    // After restoring, the maximize button's source moves to 168 + 28 = 196.
    QTRY_COMPARE(d.info->buttons->buttons[1].source.left, 168 + 28);
}

QTEST_MAIN(TestSkinLibrary)
#include "test_skin_library.moc"
