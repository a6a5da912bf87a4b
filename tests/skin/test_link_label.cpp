#include "mouse_events.h"
#include "platform/message_port.h"
#include "ui/controls/link_label.h"
#include "ui/controls/owner_port.h"

#include <QTest>

namespace {

bool shows(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

struct Owner {
    Owner()
        : port([this](unsigned msg, platform::WPARAM, platform::LPARAM) {
              received.append(msg);
              return 0;
          })
    {
        publishMessagePort(&window, port.handle());
        window.resize(200, 100);
    }
    QWidget window;
    QList<unsigned> received;
    platform::MessagePort port;
};

}  // namespace

class TestLinkLabel : public QObject {
    Q_OBJECT
private slots:
    void coloursFollowHoverAndVisit();
    void clickPostsToTheOwnerWindow();
    void explicitOwnerWins();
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
    QCOMPARE(hovered.pixelColor(0, 0), QColor(Qt::white));

    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!link.isHovering());
    QVERIFY(link.isVisited());
    const QImage visited = link.grab().toImage();
    QVERIFY(shows(visited, QColor(85, 26, 139)));
    QVERIFY(!shows(visited, QColor(255, 0, 0)));
}

void TestLinkLabel::clickPostsToTheOwnerWindow()
{
    Owner owner;
    auto* panel = new QWidget(&owner.window);
    auto* link = new CLinkLabel(QStringLiteral("修改密码"), panel);
    link->resize(120, 24);
    owner.window.show();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(owner.received.isEmpty());  // posted, not sent
    QTRY_COMPARE(owner.received, QList<unsigned>{platform::WM_LINK_CLICKED});
    // a press that ends outside is no click
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(500, 10));
    QTest::qWait(20);
    QCOMPARE(owner.received.size(), 1);
}

void TestLinkLabel::explicitOwnerWins()
{
    Owner published, chosen;
    CLinkLabel link(QStringLiteral("link"), &published.window);
    link.resize(80, 20);
    link.setOwner(chosen.port.handle());
    published.window.show();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(chosen.received.size(), 1);
    QVERIFY(published.received.isEmpty());
}

void TestLinkLabel::hoverEndsWhenTheCursorHasLeft()
{
    Owner owner;
    CLinkLabel link(QStringLiteral("link"), &owner.window);
    link.resize(80, 20);
    owner.window.show();
    QCursor::setPos(link.mapToGlobal(QPoint(5, 5)));
    hoverAt(&link, QPoint(5, 5));
    QTest::qWait(250);
    QVERIFY(link.isHovering());
    QCursor::setPos(link.mapToGlobal(QPoint(150, 80)));
    QTRY_VERIFY(!link.isHovering());
}

QTEST_MAIN(TestLinkLabel)
#include "test_link_label.moc"
