/*
 * Drives a CQuelm_TreeCtrl through clicks, moves and leave events, and checks how check states
 * spread, which notifications arrive and what pixels are drawn. Fixture builds the eight-row tree
 * sketched below over a SkinFixture skin and expands every item; the tests take each row as 20
 * pixels tall. states() reports all check states as one digit string in display order. near and
 * blend model the colours expected where a highlight is blended over the background, and labelEnd
 * measures how far a row's text reaches. Each test builds its own Fixture.
 */
#include "notification_log.h"
#include "skin_fixture.h"
#include "ui/controls/gdi_font.h"
#include "ui/controls/quelm_tree_ctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <map>

using HTREEITEM = CQuelm_TreeCtrl::HTREEITEM;

namespace {


// A (group)           row 0, level 0
//   c1 (class)        row 1, level 1
//     g1, g2 (child)  rows 2, 3, level 2
//   c2 (class)        row 4, level 1
//     g3 (child)      row 5, level 2
// B (group)           row 6, level 0
//   t1 (teacher)      row 7, level 1
struct Fixture {
    SkinFixture skin;
    NotificationLog owner;
    CQuelm_TreeCtrl tree;
    // Items by name, used to look up rows, records and check states.
    std::map<QString, HTREEITEM> items;
    // The display order when everything is expanded; row() indexes into it and states() walks it.
    const QStringList order{"A", "c1", "g1", "g2", "c2", "g3", "B", "t1"};

    Fixture()
    {
        tree.LoadImages(skin.programDirectory());
        owner.watch(tree);
        tree.setFrameShape(QFrame::NoFrame);
        tree.resize(300, 240);
        // Parents are added before their children, because add reads the parent from items; the
        // third argument becomes the record's kind.
        add("A", nullptr, 1);
        add("c1", items["A"], 3);
        add("g1", items["c1"], 4);
        add("g2", items["c1"], 4);
        add("c2", items["A"], 3);
        add("g3", items["c2"], 4);
        add("B", nullptr, 1);
        add("t1", items["B"], 2);
        // Every item is expanded, so all eight rows are visible.
        for (const QString& name : order)
            tree.Expand(items[name], CQuelm_TreeCtrl::TVE_EXPAND);
        tree.show();
    }

    void add(const QString& name, HTREEITEM parent, int kind)
    {
        HTREEITEM item = tree.InsertItem(name, parent);
        auto* data = new TreeItemData{};
        // The ids run from 0 to 7 in insertion order, because the map grows by one entry per call.
        data->id = int(items.size());
        data->kind = kind;
        // level counts ancestors by walking GetParentItem up to the root; for g1 the walk visits
        // c1 and then A, giving 2.
        for (HTREEITEM p = parent; p; p = tree.GetParentItem(p))
            ++data->level;
        tree.SetItemData(item, data);
        items[name] = item;
    }

    int row(const QString& name) const { return int(order.indexOf(name)); }
    int level(const QString& name) { return tree.GetItemData(items[name])->level; }
    // The box's left edge is at level * 20 + 19 and it is 15 wide, so + 7 is its middle column; +
    // 10 is the middle of a 20-pixel row. For c1 this gives (46, 30).
    QPoint checkBoxCentre(const QString& name) { return QPoint(level(name) * 20 + 19 + 7, row(name) * 20 + 10); }

    void click(QPoint point) { QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, point); }

    QString states()
    {
        QString s;
        // One digit per item in display order; after checking g1 the string is "11200000": A and
        // c1 partly checked, g1 fully checked.
        for (const QString& name : order)
            s += QString::number(tree.GetItemData(items[name])->checkState);
        return s;
    }

    void hover(QPoint point)
    {
        QMouseEvent move(QEvent::MouseMove, point, tree.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(tree.viewport(), &move);
    }

    QImage picture() { return tree.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

bool near(QColor actual, QColor expected, int tolerance = 2)
{
    // Each channel must be within the tolerance, which absorbs rounding in blended drawing.
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QColor blend(QColor over, QColor under, int alpha)
{
    // Integer alpha blend per channel: at alpha 100, a background red of 40 over a grey of 200
    // gives (40 * 100 + 200 * 155) / 255 = 137.
    auto mix = [alpha](int o, int u) { return (o * alpha + u * (255 - alpha)) / 255; };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// Rightmost pixel of the row that is clearly darker than the background: the end of the label.
int labelEnd(const QImage& image, int row)
{
    // Stays -1 when no pixel from x = 40 on has a gray value below 60.
    int end = -1;
    for (int y = row * 20; y < row * 20 + 20; ++y)
        for (int x = 40; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                end = std::max(end, x);
    return end;
}

}  // namespace

class TestQuelmTreeCtrl : public QObject {
    Q_OBJECT
private slots:
    void checkBoxClicksKeepAncestorsConsistent_data();
    void checkBoxClicksKeepAncestorsConsistent();
    void checkBoxHitRectangleFollowsLevel_data();
    void checkBoxHitRectangleFollowsLevel();
    void rowClickSelectsAndTogglesWithoutChangingChecks();
    void updateParentChecksAfterOwnerCheck();
    void deleteAllItemsEmptiesTheTree();
    void rowsShowStateCountAndKind();
    void highlightBlendsBackgroundOverGrey();
    void backgroundFillsBelowTheLastRow();
};

void TestQuelmTreeCtrl::checkBoxClicksKeepAncestorsConsistent_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("states");  // A c1 g1 g2 c2 g3 B t1
    // The digits follow the order A c1 g1 g2 c2 g3 B t1: 0 is unchecked, 1 partly checked and 2
    // checked.
    QTest::newRow("one child checks its parents partly") << QStringList{"g1"} << "11200000";
    QTest::newRow("all children check the parent") << QStringList{"g1", "g2"} << "12220000";
    QTest::newRow("all grandchildren check the group") << QStringList{"g1", "g2", "g3"} << "22222200";
    QTest::newRow("last checked child unchecks the parents") << QStringList{"g1", "g1"} << "00000000";
    // Unchecking g1 after all three are checked drops c1 and A to partly checked, while c2 stays
    // checked.
    QTest::newRow("one of several unchecked: parents partly") << QStringList{"g1", "g2", "g3", "g1"} << "11022200";
    // Clicking c1 while it is partly checked checks it together with its whole subtree.
    QTest::newRow("partly checked parent checks its subtree") << QStringList{"g1", "c1"} << "12220000";
    QTest::newRow("partly checked parent completes the group") << QStringList{"g1", "g3", "c1"} << "22222200";
    QTest::newRow("group checks everything below") << QStringList{"A"} << "22222200";
    QTest::newRow("checked group clears everything below") << QStringList{"A", "A"} << "00000000";
    QTest::newRow("other group untouched") << QStringList{"B"} << "00000022";
    // Clicking A checks A's subtree and clicking t1 checks B; clicking g3 then unchecks g3 and c2,
    // which leaves A partly checked.
    QTest::newRow("unchecking a child of a checked group") << QStringList{"A", "t1", "g3"} << "12220022";
}

void TestQuelmTreeCtrl::checkBoxClicksKeepAncestorsConsistent()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, states);
    Fixture f;
    // Each click lands on a box centre, so each one produces exactly one CheckToggled.
    for (const QString& name : clicks)
        f.click(f.checkBoxCentre(name));
    QCOMPARE(f.states(), states);
    QCOMPARE(f.owner.codes(), std::vector<unsigned>(size_t(clicks.size()), NotificationLog::CheckToggled));
    const auto& last = f.owner.entries().back();
    // The last notification carries the last clicked item and that item's record.
    QCOMPARE(last.first, reinterpret_cast<std::uintptr_t>(f.items[clicks.last()]));
    QCOMPARE(last.second, reinterpret_cast<std::uintptr_t>(f.tree.GetItemData(f.items[clicks.last()])));
}

void TestQuelmTreeCtrl::checkBoxHitRectangleFollowsLevel_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");  // within the row
    QTest::addColumn<bool>("onCheckBox");
    // left = level * 20 + 19, right = left + 15, top = row middle - 9, bottom = top + 18 (exclusive edges)
    for (const auto& [node, level] : {std::pair{"A", 0}, {"c1", 1}, {"g1", 2}}) {
        // For c1 (level 1): x = 39 and x = 53 hit, x = 38 and x = 54 miss; y = 1 and y = 18 hit, y
        // = 0 and y = 19 miss.
        const int left = level * 20 + 19;
        const QByteArray tag = QByteArray(node) + " ";
        QTest::newRow(tag + "left edge") << node << left << 10 << true;
        QTest::newRow(tag + "left of the box") << node << left - 1 << 10 << false;
        QTest::newRow(tag + "last column") << node << left + 14 << 10 << true;
        QTest::newRow(tag + "right of the box") << node << left + 15 << 10 << false;
        QTest::newRow(tag + "top edge") << node << left + 7 << 1 << true;
        QTest::newRow(tag + "above the box") << node << left + 7 << 0 << false;
        QTest::newRow(tag + "last line") << node << left + 7 << 18 << true;
        QTest::newRow(tag + "below the box") << node << left + 7 << 19 << false;
    }
}

void TestQuelmTreeCtrl::checkBoxHitRectangleFollowsLevel()
{
    QFETCH(QString, node);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, onCheckBox);
    Fixture f;
    // y is measured from the top of the node's row.
    f.click(QPoint(x, f.row(node) * 20 + y));
    QCOMPARE(f.owner.codes(),
             std::vector<unsigned>{onCheckBox ? NotificationLog::CheckToggled : NotificationLog::LeftPress});
    // A hit checks the unchecked node; a miss notifies LeftPress and leaves the node unchecked.
    QCOMPARE(f.tree.GetItemData(f.items[node])->checkState, onCheckBox ? 2 : 0);
}

void TestQuelmTreeCtrl::rowClickSelectsAndTogglesWithoutChangingChecks()
{
    Fixture f;
    // g1 is checked first, so the test can show that the row click leaves existing checks alone.
    f.click(f.checkBoxCentre("g1"));
    // Clears the log so only the row click's entries are counted.
    f.owner.clear();
    const QString before = f.states();

    // x = 200 is right of the box, so this is a row click: it selects c1 and toggles its
    // expansion.
    f.click(QPoint(200, f.row("c1") * 20 + 10));
    QVERIFY(!f.tree.IsExpanded(f.items["c1"]));
    QCOMPARE(f.tree.GetSelectedItem(), f.items["c1"]);
    QCOMPARE(f.states(), before);
    QCOMPARE(f.owner.entries().size(), size_t(1));
    const auto& entry = f.owner.entries().front();
    QCOMPARE(entry.kind, NotificationLog::LeftPress);
    QCOMPARE(entry.first, reinterpret_cast<std::uintptr_t>(f.items["c1"]));
    QCOMPARE(entry.second, reinterpret_cast<std::uintptr_t>(f.tree.GetItemData(f.items["c1"])));

    // the rows below moved up: g1's old place is c2 now, and a second click expands again
    QCOMPARE(f.tree.HitTest(QPoint(200, 2 * 20 + 10)), f.items["c2"]);
    // The same row click toggles c1 back to expanded.
    f.click(QPoint(200, f.row("c1") * 20 + 10));
    QVERIFY(f.tree.IsExpanded(f.items["c1"]));
    QCOMPARE(f.owner.codes(), (std::vector<unsigned>{NotificationLog::LeftPress, NotificationLog::LeftPress}));

    // a click below the last row reaches nobody
    f.click(QPoint(100, 8 * 20 + 5));
    // y = 165 lies below the eight rows, which end at 160.
    QCOMPARE(f.owner.entries().size(), size_t(2));
}

void TestQuelmTreeCtrl::updateParentChecksAfterOwnerCheck()
{
    Fixture f;
    // The owner sets the state itself and then asks for the ancestors to be updated; t1 is B's
    // only child, so B becomes 2.
    f.tree.GetItemData(f.items["t1"])->checkState = 2;
    f.tree.UpdateParentChecks(f.items["t1"], 2);
    QCOMPARE(f.states(), QString("00000022"));
    f.tree.GetItemData(f.items["g3"])->checkState = 2;
    // g3 is c2's only child, so c2 becomes checked; A then has one checked and one unchecked
    // class, so A becomes partly checked.
    f.tree.UpdateParentChecks(f.items["g3"], 2);
    QCOMPARE(f.states(), QString("10002222"));
    f.tree.SetCheckRecursive(f.items["A"], 0);  // A and its later sibling B, with everything below
    QCOMPARE(f.states(), QString("00000000"));
}

void TestQuelmTreeCtrl::deleteAllItemsEmptiesTheTree()
{
    Fixture f;
    f.tree.SelectItem(f.items["g2"]);
    f.tree.DeleteAllItems();
    QCOMPARE(f.tree.GetCount(), 0);
    QVERIFY(!f.tree.GetRootItem());
    QVERIFY(!f.tree.GetSelectedItem());
    // A click where the first row's box used to be reaches nobody.
    f.click(QPoint(30, 10));
    QVERIFY(f.owner.entries().empty());
    // refilling works as at the start
    HTREEITEM again = f.tree.InsertItem("again");
    f.tree.SetItemData(again, new TreeItemData{});
    // (26, 10) is the centre of a level-0 box in row 0, so the new item becomes checked.
    f.click(QPoint(26, 10));
    QCOMPARE(f.tree.GetItemData(again)->checkState, 2);
}

void TestQuelmTreeCtrl::rowsShowStateCountAndKind()
{
    Fixture f;
    // States are set directly, without propagation, so each box shows exactly the value set.
    f.tree.GetItemData(f.items["c1"])->checkState = 1;
    f.tree.GetItemData(f.items["g1"])->checkState = 2;
    // g2 gets g1's label plus a count, so the two rows differ only in the count suffix.
    f.tree.SetItemText(f.items["g2"], "g1");
    f.tree.GetItemData(f.items["g2"])->count = 12;
    const QImage image = f.picture();

    auto boxPixel = [&](const QString& name) {
        // level * 20 + 26 is the box's middle column and + 9 is near the middle of the row,
        // matching checkBoxCentre.
        return QColor(image.pixel(f.level(name) * 20 + 36 - 17 + 7, f.row(name) * 20 + 9));
    };
    QCOMPARE(boxPixel("A"), SkinFixture::kUnchecked);
    QCOMPARE(boxPixel("c1"), SkinFixture::kIndeterminate);
    QCOMPARE(boxPixel("g1"), SkinFixture::kChecked);
    // the expand sign sits left of the box of rows with children only
    QCOMPARE(QColor(image.pixel(36 - 28 + 4, 8)), SkinFixture::kExpand);
    QVERIFY(QColor(image.pixel(2 * 20 + 36 - 28 + 4, f.row("g1") * 20 + 8)) != SkinFixture::kExpand);
    f.tree.Expand(f.items["c2"], CQuelm_TreeCtrl::TVE_COLLAPSE);
    // A collapsed row shows the other sign picture, drawn in kCollapse.
    QCOMPARE(QColor(f.picture().pixel(20 + 36 - 28 + 4, f.row("c2") * 20 + 8)), SkinFixture::kCollapse);

    // " 12" follows the same label
    const QFontMetrics metrics(gdiFont("Tahoma", 17, 17));
    const int grown = labelEnd(image, f.row("g2")) - labelEnd(image, f.row("g1"));
    QVERIFY2(qAbs(grown - metrics.horizontalAdvance(" 12")) <= 3, qPrintable(QString::number(grown)));

    // Looks for strongly red pixels right of x = 40; the test expects them in t1's row, whose
    // record has kind 2, and not in c1's.
    auto hasRed = [&](int row) {
        for (int y = row * 20; y < row * 20 + 20; ++y)
            for (int x = 40; x < image.width(); ++x) {
                const QColor c = image.pixel(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    QVERIFY(hasRed(f.row("t1")));
    QVERIFY(!hasRed(f.row("c1")));
}

void TestQuelmTreeCtrl::highlightBlendsBackgroundOverGrey()
{
    Fixture f;
    // c2 is selected and g3 hovered, which gives two highlighted rows of different strength.
    f.tree.SelectItem(f.items["c2"]);
    f.hover(QPoint(200, f.row("g3") * 20 + 10));
    const QImage image = f.picture();
    const int right = image.width() - 10;
    const QColor grey(200, 200, 200);
    const QColor bk = SkinFixture::kBackground;

    // The selected row blends the background over grey at alpha 100; the hovered row does so at
    // alpha 170.
    QVERIFY(near(image.pixel(right, f.row("c2") * 20 + 10), blend(bk, grey, 100)));
    QVERIFY(near(image.pixel(right, f.row("g3") * 20 + 10), blend(bk, grey, 170)));
    QVERIFY(near(image.pixel(1, f.row("c2") * 20 + 10), blend(bk, Qt::white, 100)));  // the white frame
    QVERIFY(near(image.pixel(0, f.row("c2") * 20 + 10), bk));                         // outside the round rectangle
    QVERIFY(near(image.pixel(1, f.row("c2") * 20), bk));                              // a clean corner
    QVERIFY(near(image.pixel(right, f.row("g1") * 20 + 10), bk));                     // an ordinary row

    // leaving the control ends the hot row
    QEvent leave(QEvent::Leave);
    // After a Leave event the hovered row returns to the plain background.
    QApplication::sendEvent(f.tree.viewport(), &leave);
    QVERIFY(near(f.picture().pixel(right, f.row("g3") * 20 + 10), bk));
}

void TestQuelmTreeCtrl::backgroundFillsBelowTheLastRow()
{
    Fixture f;
    const int bottom = f.tree.viewport()->height() - 1;
    // The viewport must reach below the eighth row, which ends at y = 160, so that the sample lies
    // in empty space.
    QVERIFY(bottom > 8 * 20);
    QCOMPARE(QColor(f.picture().pixel(150, bottom)), SkinFixture::kBackground);
    // With A and B collapsed only two rows remain, so from y = 40 down, column x = 5 must show
    // only the background.
    f.tree.Expand(f.items["A"], CQuelm_TreeCtrl::TVE_COLLAPSE);
    f.tree.Expand(f.items["B"], CQuelm_TreeCtrl::TVE_COLLAPSE);
    const QImage image = f.picture();
    for (int y = 2 * 20; y < image.height(); y += 7)
        QCOMPARE(QColor(image.pixel(5, y)), SkinFixture::kBackground);
}

QTEST_MAIN(TestQuelmTreeCtrl)
#include "test_quelm_tree_ctrl.moc"
