/*
 * Checks the link label's look and its click signal. A grab shows black text at rest, red while
 * hovered, and a purple colour once clicked. The click signal arrives after the click has
 * returned. A press released outside the link, or a link deleted before the signal is delivered,
 * signals nothing. Hover ends once the real cursor is outside the link. Owner plays the receiving
 * window and counts linkClicked through a lambda whose context is that window.
 */
#include "mouse_events.h"
#include "ui/controls/link_label.h"

#include <QTest>

namespace {

// Scans every pixel for an exact match, so anti-aliased text passes only if at least one pixel
// reaches the exact colour. An empty image gives false.
bool shows(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Gives each test a 200 x 100 top-level window to parent links to, plus a counter of delivered
// clicks.
struct Owner {
    Owner() { window.resize(200, 100); }
    // Counts the link's clicks as the window that connected it.
    void watch(CLinkLabel* link)
    {
        // The window is the connection's context, so the connection is dropped when either the
        // link or the window is destroyed.
        QObject::connect(link, &CLinkLabel::linkClicked, &window, [this] { ++received; });
    }
    QWidget window;
    int received = 0;
};

}  // namespace

class TestLinkLabel : public QObject {
    Q_OBJECT
private slots:
    void coloursFollowHoverAndVisit();
    void clickIsSignalledAfterTheClick();
    void aLinkGoneBeforeTheSignalTellsNobody();
    void hoverEndsWhenTheCursorHasLeft();
};

void TestLinkLabel::coloursFollowHoverAndVisit()
{
    Owner owner;
    auto* inner = new QWidget(&owner.window);
    CLinkLabel link(QStringLiteral("修改密码"), inner);
    link.resize(120, 24);
    owner.window.show();
    QVERIFY(shows(link.grab().toImage(), QColor(0, 0, 0)));
    QVERIFY(!link.font().underline());

    hoverAt(&link, QPoint(10, 10));
    QVERIFY(link.isHovering());
    const QImage hovered = link.grab().toImage();
    QVERIFY(shows(hovered, QColor(255, 0, 0)));
    // The pixel at (0, 0) stays white while hovered, so the hover colour is expected on the text
    // only, not on the background.
    QCOMPARE(hovered.pixelColor(0, 0), QColor(Qt::white));

    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
    // A click ends hover and marks the link visited. The visited colour then replaces red
    // entirely.
    QVERIFY(!link.isHovering());
    QVERIFY(link.isVisited());
    const QImage visited = link.grab().toImage();
    QVERIFY(shows(visited, QColor(85, 26, 139)));
    QVERIFY(!shows(visited, QColor(255, 0, 0)));
}

void TestLinkLabel::clickIsSignalledAfterTheClick()
{
    Owner owner;
    auto* panel = new QWidget(&owner.window);
    auto* link = new CLinkLabel(QStringLiteral("修改密码"), panel);
    owner.watch(link);
    link->resize(120, 24);
    owner.window.show();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 10));
    // Zero right after mouseClick returns shows the signal is posted for later. QTRY_COMPARE then
    // runs the event loop until it is delivered.
    QCOMPARE(owner.received, 0);  // queued, not inside the click
    QTRY_COMPARE(owner.received, 1);
    // a press that ends outside is no click
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(10, 10));
    // The release at x = 500 is beyond the 120-wide link, so no click is counted. The 20 ms wait
    // gives any posted signal time to arrive.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(500, 10));
    QTest::qWait(20);
    QCOMPARE(owner.received, 1);
}

void TestLinkLabel::aLinkGoneBeforeTheSignalTellsNobody()
{
    Owner owner;
    auto* link = new CLinkLabel(QStringLiteral("link"), &owner.window);
    owner.watch(link);
    link->resize(80, 20);
    owner.window.show();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    // The link is deleted right after the click, before the event loop runs, so the posted signal
    // must not reach the owner.
    delete link;
    QTest::qWait(20);
    QCOMPARE(owner.received, 0);
}

void TestLinkLabel::hoverEndsWhenTheCursorHasLeft()
{
    Owner owner;
    CLinkLabel link(QStringLiteral("link"), &owner.window);
    link.resize(80, 20);
    owner.window.show();
    // The real cursor is placed on the link as well, because hover is expected to end only when
    // the actual cursor position leaves it.
    QCursor::setPos(link.mapToGlobal(QPoint(5, 5)));
    hoverAt(&link, QPoint(5, 5));
    // Hover must survive 250 ms with the cursor still over the link.
    QTest::qWait(250);
    QVERIFY(link.isHovering());
    // (150, 80) lies beyond the 80 x 20 link. No leave event is sent, so QTRY_VERIFY waits for the
    // label to notice the cursor position itself.
    QCursor::setPos(link.mapToGlobal(QPoint(150, 80)));
    QTRY_VERIFY(!link.isHovering());
}

QTEST_MAIN(TestLinkLabel)
#include "test_link_label.moc"
