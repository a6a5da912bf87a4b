/*
 * Drives a CQuelm_MsgListCtrl through real presses, moves, leave events and tooltip events, and
 * checks both its notifications and its drawn pixels. Fixture builds a three-column list over a
 * SkinFixture skin directory, with a NotificationLog as owner that copies each notification's hit
 * information as it arrives. makeCell gives every cell the same known colours, so grabbed pixels
 * can be compared against kBk, kClickedBk and kFrame. differingPixels draws a text cell's expected
 * look separately, so drawn text can be compared pixel for pixel. Each test builds its own
 * Fixture, so no state carries over between tests.
 */
#include "notification_log.h"
#include "skin_fixture.h"
#include "ui/controls/quelm_header_ctrl.h"
#include "ui/controls/quelm_msg_list_ctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>

namespace {

// makeCell sets these colours on every cell; tests convert them with toQColor to compare them
// against grabbed pixels.
const COLORREF kBk = RGB(214, 242, 243);
const COLORREF kClickedBk = RGB(100, 200, 100);
const COLORREF kFrame = RGB(150, 150, 150);

// A row type of an owner, as the pages derive theirs.
struct TestRow : LISTCTRL_DATE {
    // destroyed points at a counter that the row increments when it is deleted, so tests can count
    // how many rows the list destroyed; null means the row is not counted.
    explicit TestRow(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~TestRow() override
    {
        if (destroyed)
            ++*destroyed;
    }
    int* destroyed;
};

// A check of -1 means the cell has no check box; 0 and 1 are drawn as unchecked and checked, as
// the press and drawing tests show.
LISTCTRL_CELL makeCell(ListCellKind kind, const QString& text = {}, int check = -1, const QImage* image = nullptr)
{
    LISTCTRL_CELL cell;
    cell.kind = kind;
    cell.text = text;
    cell.background = kBk;
    cell.clickedBackground = kClickedBk;
    cell.frameColor = kFrame;
    cell.check = check;
    cell.image = image;
    return cell;
}

// Columns: 0 image with check box (50), 1 link (120), 2 text (1300).
struct Fixture {
    SkinFixture skin;
    NotificationLog owner;
    CQuelm_MsgListCtrl list;
    // The orange picture shown in the image cells; the constructor fills it, and
    // cellsDrawBackgroundsFrameCheckAndImage looks for that colour.
    QImage picture{QSize(10, 10), QImage::Format_RGB32};
    std::vector<LVHITTESTINFO> hits;  // copied during each notification
    int destroyed = 0;

    // Every row starts with an unchecked image cell in column 0, a link in column 1 and a text in
    // column 2. The default reaction only copies hit information; tests that need more replace it
    // through onNotify.
    explicit Fixture(int rows = 2)
    {
        picture.fill(QColor(255, 128, 0));
        // Images load from the fixture's directory, so the check box is drawn in SkinFixture's
        // colours.
        list.LoadImages(skin.programDirectory());
        owner.watch(list);
        list.setFrameShape(QFrame::NoFrame);
        list.resize(700, 300);
        list.InsertColumn(0, "", 50);
        list.InsertColumn(1, "发件人", 120);
        list.InsertColumn(2, "内容", 1300);
        for (int i = 0; i < rows; ++i)
            addRow(makeCell(LIST_CELL_IMAGE, {}, 0, &picture));
        owner.onNotify([this](const NotificationLog::Entry& entry) {
            hits.push_back(entry.hit);
        });
        list.show();
    }

    TestRow* addRow(const LISTCTRL_CELL& first)
    {
        // Every row shares the fixture's counter, so destroyed counts deletions across the whole
        // list.
        auto* row = new TestRow(&destroyed);
        row->cells = {first, makeCell(LIST_CELL_LINK, "张三"), makeCell(LIST_CELL_TEXT, "你好")};
        // Inserting at the current count appends the row, so its index is the count before the
        // insert.
        list.InsertItem(list.GetItemCount(), row);
        return row;
    }

    LISTCTRL_CELL& cell(int row, int column) { return list.GetItemData(row)->cells[size_t(column)]; }
    // The point is offset from the cell's top-left corner, in viewport coordinates.
    QPoint at(int row, int column, int dx, int dy) { return list.GetSubItemRect(row, column).topLeft() + QPoint(dx, dy); }
    void press(QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(list.viewport(), button, {}, point);
    }
    void move(QPoint point)
    {
        // A move with no buttons held, sent straight to the viewport so hover handling runs before
        // the call returns.
        QMouseEvent event(QEvent::MouseMove, point, list.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(list.viewport(), &event);
    }
    QImage image() { return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Pixels of the cell's inside that differ from the same text drawn alone the way a text cell
// is drawn: at left + 5, vertically centred, in the list font.
int differingPixels(const QImage& shot, const QRect& cell, const QFont& font, const QString& text)
{
    // The reference is filled with the ordinary background and gets the text in black, padded 5
    // pixels on each side, which matches the cell's own layout.
    QImage reference(cell.size(), QImage::Format_ARGB32_Premultiplied);
    reference.fill(toQColor(kBk));
    QPainter painter(&reference);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(5, 0, cell.width() - 10, cell.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text);
    painter.end();
    reference = reference.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    // Margins of 2 on the left and top and 3 on the right and bottom skip the frame, which sits on
    // the left and top edges and one pixel inside the right and bottom edges.
    for (int y = 2; y < cell.height() - 3; ++y)
        for (int x = 2; x < cell.width() - 3; ++x)
            if (shot.pixel(cell.left() + x, cell.top() + y) != reference.pixel(x, y))
                ++differing;
    return differing;
}

}  // namespace

class TestQuelmMsgListCtrl : public QObject {
    Q_OBJECT
private slots:
    void leftPressNotifiesOnceOrTwice_data();
    void leftPressNotifiesOnceOrTwice();
    void rightPressAndEmptySpace();
    void ownerMayClearTheListWhileNotified();
    void longTextsAreCut_data();
    void longTextsAreCut();
    void narrowCellsElideWholeCharactersWithATip();
    void cellsDrawBackgroundsFrameCheckAndImage();
    void hoverMarksLinksAndCursor();
    void emptyAreaAndHeaderColours();
    void headerClickAndResize();
    void rowsAreDestroyedWithTheList();
};

// Offsets are measured from the top-left of row 1, column 0. A press inside the box flips the
// check and notifies twice; a press anywhere else notifies once and leaves the check as it was.
void TestQuelmMsgListCtrl::leftPressNotifiesOnceOrTwice_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QPoint>("offset");  // within cell 0 of row 1
    QTest::addColumn<int>("checkAfter");
    QTest::addColumn<int>("notifications");
    // the box covers (5, 4) to (5 + 15, 4 + 15), exclusive
    QTest::newRow("box: unchecked becomes checked") << 0 << QPoint(5, 4) << 1 << 2;
    // (19, 18) is the last pixel inside the box, because 5 + 15 and 4 + 15 are exclusive.
    QTest::newRow("box: checked becomes unchecked") << 1 << QPoint(19, 18) << 0 << 2;
    QTest::newRow("right of the box") << 0 << QPoint(20, 10) << 0 << 1;
    QTest::newRow("above the box") << 0 << QPoint(10, 3) << 0 << 1;
    QTest::newRow("no box in the cell") << -1 << QPoint(10, 10) << -1 << 1;
}

void TestQuelmMsgListCtrl::leftPressNotifiesOnceOrTwice()
{
    QFETCH(int, check);
    QFETCH(QPoint, offset);
    QFETCH(int, checkAfter);
    QFETCH(int, notifications);
    Fixture f;
    f.cell(1, 0).check = check;
    int checkSeenFirst = -2;
    // Records the check value seen during the first notification only; -2 marks that no
    // notification has arrived yet.
    f.owner.onNotify([&](const NotificationLog::Entry& entry) {
        f.hits.push_back(entry.hit);
        if (checkSeenFirst == -2)
            checkSeenFirst = f.cell(1, 0).check;
    });
    f.press(f.at(1, 0, offset.x(), offset.y()));

    // Expects that many LeftPress codes: two for a press on the box, one otherwise.
    QCOMPARE(f.owner.codes(), std::vector<unsigned>(size_t(notifications), NotificationLog::LeftPress));
    QCOMPARE(f.cell(1, 0).check, checkAfter);
    QCOMPARE(checkSeenFirst, checkAfter);  // the flip happens before the first notification
    // Every notification must carry row 1's record and a hit on item 1, subitem 0.
    for (size_t i = 0; i < f.hits.size(); ++i) {
        QCOMPARE(f.owner.entries()[i].first, reinterpret_cast<std::uintptr_t>(f.list.GetItemData(1)));
        QCOMPARE(f.hits[i].iItem, 1);
        QCOMPARE(f.hits[i].iSubItem, 0);
    }
    // Any press on the cell, on the box or not, makes column 0 the clicked cell and row 1 the
    // selection mark.
    QCOMPARE(f.list.GetItemData(1)->clickedColumn, 0);
    QCOMPARE(f.list.GetSelectionMark(), 1);
}

void TestQuelmMsgListCtrl::rightPressAndEmptySpace()
{
    Fixture f;
    // A left press comes first, so the right press has an earlier clicked cell to clear.
    f.press(f.at(0, 2, 30, 10));
    QCOMPARE(f.list.GetItemData(0)->clickedColumn, 2);
    int selectionSeen = -2;  // the owner builds its menu from the selection while notified
    f.owner.onNotify([&](const NotificationLog::Entry& entry) {
        f.hits.push_back(entry.hit);
        selectionSeen = f.list.GetSelectionMark();
    });
    // Right press on row 1, column 1; the reaction checks that the selection has already moved
    // when the owner is told.
    f.press(f.at(1, 1, 30, 10), Qt::RightButton);
    QCOMPARE(selectionSeen, 1);
    QCOMPARE(f.owner.codes(), (std::vector<unsigned>{NotificationLog::LeftPress, NotificationLog::RightPress}));
    QCOMPARE(f.hits.back().iSubItem, 1);
    QCOMPARE(f.list.GetItemData(0)->clickedColumn, -1);  // one clicked cell in the whole list
    QCOMPARE(f.list.GetItemData(1)->clickedColumn, 1);
    QCOMPARE(f.list.GetSelectionMark(), 1);

    // below the rows: nobody is told, and the clicked cell is forgotten
    f.press(QPoint(100, 250));
    // The press in the empty area adds no entry, yet it clears row 1's clicked column.
    QCOMPARE(f.owner.entries().size(), size_t(2));
    QCOMPARE(f.list.GetItemData(1)->clickedColumn, -1);
}

void TestQuelmMsgListCtrl::ownerMayClearTheListWhileNotified()
{
    Fixture f;
    // The reaction empties the list from inside the first notification.
    f.owner.onNotify([&](const NotificationLog::Entry&) { f.list.DeleteAllItems(); });
    f.press(f.at(0, 0, 8, 8));  // on the check box: the first notification empties the list
    // A press on the box would normally notify twice; once the list is empty, the second
    // notification does not come.
    QCOMPARE(f.owner.entries().size(), size_t(1));
    QCOMPARE(f.list.GetItemCount(), 0);
    // DeleteAllItems destroyed both rows, as counted through TestRow.
    QCOMPARE(f.destroyed, 2);
    QCOMPARE(f.list.GetSelectionMark(), -1);
    // A hover and a press at the old places of the rows must now reach nobody.
    f.move(f.at(0, 1, 5, 5));
    f.press(QPoint(60, 10));
    QCOMPARE(f.owner.entries().size(), size_t(1));
}

void TestQuelmMsgListCtrl::longTextsAreCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shown");
    // Fifty copies of one character. Texts of up to 50 characters are shown whole; longer ones
    // become their first 50 characters followed by three dots.
    const QString fifty(50, QChar(0x4E2D));
    QTest::newRow("49 whole") << 49 << QString(49, QChar(0x4E2D));
    QTest::newRow("50 whole") << 50 << fifty;
    QTest::newRow("51 cut") << 51 << fifty + "...";
    QTest::newRow("80 cut") << 80 << fifty + "...";
}

void TestQuelmMsgListCtrl::longTextsAreCut()
{
    QFETCH(int, length);
    QFETCH(QString, shown);
    Fixture f(1);
    // At a width of 1500, column 2 (spanning 170 to 1470) fits in the viewport, so only the
    // character limit can cut the text.
    f.list.resize(1500, 300);
    const QString text(length, QChar(0x4E2D));
    f.cell(0, 2).text = text;
    const QRect cell = f.list.GetSubItemRect(0, 2);
    QVERIFY(cell.right() < f.list.viewport()->width());
    const QImage shot = f.image();
    QCOMPARE(differingPixels(shot, cell, f.list.GetListFont(), shown), 0);
    // The opposite rendering must differ in more than 4 pixels, so the first comparison cannot
    // pass for both renderings.
    QVERIFY(differingPixels(shot, cell, f.list.GetListFont(), shown == text ? text.left(50) + "..." : text) > 4);
}

// A text wider than its column ends in whole characters and "…"; the tip shows all of it.
void TestQuelmMsgListCtrl::narrowCellsElideWholeCharactersWithATip()
{
    Fixture f(1);
    const QString receivers = QStringLiteral("王小明家长;李华家长;张伟家长;");
    f.cell(0, 1).kind = LIST_CELL_TEXT;
    f.cell(0, 1).text = receivers;
    const QRect cell = f.list.GetSubItemRect(0, 1);
    const QFontMetrics metrics(f.list.GetListFont());
    // The expected eliding uses the column width minus 5 pixels of padding on each side, in the
    // list font.
    const QString shown = metrics.elidedText(receivers, Qt::ElideRight, cell.width() - 10);
    // Makes sure the sample really is cut and still keeps some whole characters before the
    // ellipsis.
    QVERIFY(shown.endsWith(QChar(0x2026)) && shown.size() > 2);
    QCOMPARE(differingPixels(f.image(), cell, f.list.GetListFont(), shown), 0);

    // A tooltip event at the cell centre; QTRY_COMPARE polls until the tip text matches or the
    // wait times out.
    QHelpEvent tip(QEvent::ToolTip, cell.center(), f.list.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(f.list.viewport(), &tip);
    QTRY_COMPARE(QToolTip::text(), receivers);
    QToolTip::hideText();
    // a text that fits has no tip
    f.cell(0, 1).text = QStringLiteral("王");
    // The same event over the now short text must leave no tip visible.
    QApplication::sendEvent(f.list.viewport(), &tip);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestQuelmMsgListCtrl::cellsDrawBackgroundsFrameCheckAndImage()
{
    Fixture f;
    // Row 1 gets no box, so its image moves left to start at left + 5.
    f.cell(1, 0).check = -1;
    // After this press, row 0, column 1 is drawn in kClickedBk and reports that colour as its
    // currentBackground.
    f.press(f.at(0, 1, 60, 10));  // row 0, column 1 becomes the clicked cell
    const QImage image = f.image();
    const QRect c00 = f.list.GetSubItemRect(0, 0);
    const QRect c01 = f.list.GetSubItemRect(0, 1);
    const QRect c10 = f.list.GetSubItemRect(1, 0);

    QCOMPARE(QColor(image.pixel(c01.left() + 100, c01.top() + 2)), toQColor(kClickedBk));
    QCOMPARE(QColor(image.pixel(c00.left() + 40, c00.top() + 2)), toQColor(kBk));
    QCOMPARE(f.cell(0, 1).currentBackground, kClickedBk);
    // the frame runs along left and top and one pixel inside right and bottom
    QCOMPARE(QColor(image.pixel(c00.left(), c00.top() + 10)), toQColor(kFrame));
    QCOMPARE(QColor(image.pixel(c00.right() - 1, c00.top() + 10)), toQColor(kFrame));
    QCOMPARE(QColor(image.pixel(c00.right(), c00.top() + 10)), toQColor(kBk));
    QCOMPARE(QColor(image.pixel(c00.left() + 20, c00.bottom() - 1)), toQColor(kFrame));

    // check box at (left + 5, top + 4), image after it; without a box the image starts at left + 5
    QCOMPARE(QColor(image.pixel(c00.left() + 5, c00.top() + 4)), SkinFixture::kUnchecked);
    QCOMPARE(QColor(image.pixel(c00.left() + 4, c00.top() + 4)), toQColor(kBk));
    const QColor orange(255, 128, 0);
    // The image starts 5 pixels after the 15-pixel box, so 5 + 15 + 5 = 25; x = 24 is still
    // background.
    QCOMPARE(QColor(image.pixel(c00.left() + 25, c00.top() + 4)), orange);
    QCOMPARE(QColor(image.pixel(c00.left() + 24, c00.top() + 4)), toQColor(kBk));
    QCOMPARE(QColor(image.pixel(c10.left() + 5, c10.top() + 4)), orange);
    QCOMPARE(QColor(image.pixel(c10.left() + 4, c10.top() + 4)), toQColor(kBk));

    // Pressing inside the box flips it to checked, so it is redrawn in kChecked.
    f.press(f.at(0, 0, 8, 8));
    QCOMPARE(QColor(f.image().pixel(c00.left() + 5, c00.top() + 4)), SkinFixture::kChecked);
}

void TestQuelmMsgListCtrl::hoverMarksLinksAndCursor()
{
    Fixture f;
    // Returns true when any pixel of row 0's link cell is strongly blue, which is the colour the
    // test expects a hovered link to take.
    auto blue = [&](const QImage& image) {
        const QRect c = f.list.GetSubItemRect(0, 1);
        for (int y = c.top(); y < c.bottom(); ++y)
            for (int x = c.left(); x < c.right(); ++x) {
                const QColor p = image.pixel(x, y);
                if (p.blue() > 200 && p.red() < 80 && p.green() < 80)
                    return true;
            }
        return false;
    };
    QVERIFY(!blue(f.image()));

    f.move(f.at(0, 1, 60, 10));
    // The cell under the pointer gets hover set, and its row gets hoveredColumn set.
    QCOMPARE(f.cell(0, 1).hover, 1);
    QCOMPARE(f.list.GetItemData(0)->hoveredColumn, 1);
    QCOMPARE(f.list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(blue(f.image()));

    f.move(f.at(0, 2, 60, 10));  // text cells keep the arrow
    // Moving to another cell clears hover on the previous one.
    QCOMPARE(f.cell(0, 1).hover, 0);
    QCOMPARE(f.cell(0, 2).hover, 1);
    QCOMPARE(f.list.viewport()->cursor().shape(), Qt::ArrowCursor);
    f.move(f.at(1, 0, 8, 8));  // the check box of an image cell
    QCOMPARE(f.list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Row 0 keeps no hovered column once the pointer is over row 1.
    QCOMPARE(f.list.GetItemData(0)->hoveredColumn, -1);
    // x = 30 is past the box, over the picture, where the arrow cursor returns.
    f.move(f.at(1, 0, 30, 8));
    QCOMPARE(f.list.viewport()->cursor().shape(), Qt::ArrowCursor);

    f.move(f.at(0, 1, 60, 10));
    // A Leave event clears the hover state and the link marking.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.list.viewport(), &leave);
    QCOMPARE(f.cell(0, 1).hover, 0);
    QCOMPARE(f.list.GetItemData(0)->hoveredColumn, -1);
    QVERIFY(!blue(f.image()));
}

void TestQuelmMsgListCtrl::emptyAreaAndHeaderColours()
{
    // With no rows, the whole viewport, sampled on a 17 by 13 grid, must show the empty-area
    // colour.
    Fixture f(0);
    const QImage empty = f.image();
    for (int y = 0; y < empty.height(); y += 13)
        for (int x = 0; x < empty.width(); x += 17)
            QCOMPARE(QColor(empty.pixel(x, y)), QColor(234, 242, 243));

    // Column 2 is narrowed to 200, so the columns end at 50 + 120 + 200 = 370 and x = 400 lies in
    // the empty area.
    f.list.SetColumnWidth(2, 200);
    f.addRow(makeCell(LIST_CELL_TEXT, "x"));
    const QImage filled = f.image();
    QCOMPARE(QColor(filled.pixel(400, 5)), QColor(234, 242, 243));   // right of the last column
    QCOMPARE(QColor(filled.pixel(100, 40)), QColor(234, 242, 243));  // below the last row
    QCOMPARE(QColor(filled.pixel(100, 5)), toQColor(kBk));

    // The header keeps its fill beyond the last item and draws a grey divider and a grey bottom
    // line; 50 + 120 - 1 = 169 is the last pixel of column 1.
    const QImage header = f.list.GetHeaderCtrl()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(QColor(header.pixel(100, 12)), QColor(150, 220, 100));
    QCOMPARE(QColor(header.pixel(600, 12)), QColor(150, 220, 100));  // beyond the last item
    QCOMPARE(QColor(header.pixel(50 + 120 - 1, 12)), QColor(128, 128, 128));
    QCOMPARE(QColor(header.pixel(100, CQuelm_HeaderCtrl::kHeight - 1)), QColor(128, 128, 128));
}

void TestQuelmMsgListCtrl::headerClickAndResize()
{
    Fixture f;
    CQuelm_HeaderCtrl* header = f.list.GetHeaderCtrl();
    // With no reaction set, header events only fill the log.
    f.owner.onNotify(nullptr);
    // x = 100 falls in column 1, which spans 50 to 170, so the entry's first is 1.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(f.owner.codes(), std::vector<unsigned>{NotificationLog::ColumnClick});
    QCOMPARE(f.owner.entries().front().first, std::uintptr_t(1));

    // dragging the divider between columns 1 and 2 widens column 1 and moves column 2
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(170, 10));
    // The move reports the left button as held, so the header treats it as a drag of the divider
    // from 170 to 200.
    QMouseEvent drag(QEvent::MouseMove, QPointF(200, 10), header->mapToGlobal(QPointF(200, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(header, &drag);
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(200, 10));
    // Dragging 30 pixels widens column 1 from 120 to 150, which moves column 2's left edge to 50 +
    // 150 = 200; resizing adds no entry.
    QCOMPARE(f.list.GetColumnWidth(1), 150);
    QCOMPARE(f.list.GetSubItemRect(0, 2).left(), 200);
    QCOMPARE(f.owner.entries().size(), size_t(1));
}

void TestQuelmMsgListCtrl::rowsAreDestroyedWithTheList()
{
    // This list has no owner and no skin; only the destruction of rows is checked.
    int destroyed = 0;
    {
        CQuelm_MsgListCtrl list;
        list.InsertColumn(0, "a", 50);
        for (int i = 0; i < 3; ++i)
            list.InsertItem(i, new TestRow(&destroyed));
        // DeleteItem destroys the removed row at once; the other two are destroyed when the list
        // leaves scope.
        QVERIFY(list.DeleteItem(1));
        QCOMPARE(destroyed, 1);
        QCOMPARE(list.GetItemCount(), 2);
    }
    QCOMPARE(destroyed, 3);
}

QTEST_MAIN(TestQuelmMsgListCtrl)
#include "test_quelm_msg_list_ctrl.moc"
