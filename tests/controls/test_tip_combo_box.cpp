/*
 * Tests a combo box whose popup list shows one shared tooltip label over items too wide for the
 * list, and whose item delegate can paint chosen rows without the selection fill. A Fixture loads
 * two short items and one long one, narrows the box to 120 pixels and opens the popup. It then
 * drives the list by sending synthetic mouse-move and leave events straight to the view's
 * viewport. The tests read the static TipWindow label's text, geometry and visibility, and sample
 * pixels the delegate paints offscreen.
 */
#include "ui/controls/tip_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

namespace {

// The middle row, whose text is far wider than the 120-pixel box, so it is the only row expected
// to raise the tip.
const QString kLong = QStringLiteral("附件(一个名字非常非常非常非常长的附件文件_第二部分.docx)");

struct Fixture {
    CTipComboBox combo;

    Fixture()
    {
        combo.addItems({"附件(a.doc)", kLong, "附件(b.jpg)"});
        combo.resize(120, 24);
        combo.show();
        // The popup must be open, because every move event goes to the popup view's viewport.
        combo.showPopup();
    }

    QAbstractItemView* view() { return combo.view(); }
    // An item spans the list's width.
    QRect itemRect(int row)
    {
        QRect rect = view()->visualRect(combo.model()->index(row, 0));
        // Stretching the rect to the viewport's right edge keeps center() inside the row and gives
        // the reference geometry the tip is compared against.
        rect.setWidth(view()->viewport()->width() - rect.left());
        return rect;
    }
    void move(int row, int dx = 0)
    {
        const QPoint point = itemRect(row).center() + QPoint(dx, 0);
        // No button is pressed, and the event is delivered synchronously, so the real cursor
        // position plays no part.
        QMouseEvent event(QEvent::MouseMove, point, view()->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view()->viewport(), &event);
    }
    // TipWindow can be null before any tip has been created, hence the check before isVisible.
    bool tipShown() { return CTipComboBox::TipWindow() && CTipComboBox::TipWindow()->isVisible(); }

    // The fill colour the item delegate gives a row drawn as selected.
    QColor selectedFill(int row)
    {
        QStyleOptionViewItem option;
        option.initFrom(view());
        option.rect = QRect(0, 0, 300, 20);
        option.state |= QStyle::State_Selected | QStyle::State_Enabled;
        QImage image(option.rect.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        combo.itemDelegate()->paint(&painter, option, combo.model()->index(row, 0));
        painter.end();
        // At x = 250 of a 300-wide rect the sample lies right of the short texts, so it reads the
        // background fill and not glyph pixels.
        return image.pixel(250, 10);
    }
};

}  // namespace

class TestTipComboBox : public QObject {
    Q_OBJECT
private slots:
    void tipShowsOnlyForItemsWiderThanTheList();
    void closingTheListHidesTheTip();
    void excludedItemsKeepTheirBackground();
};

void TestTipComboBox::tipShowsOnlyForItemsWiderThanTheList()
{
    Fixture f;
    QVERIFY(f.view()->isVisible());
    f.move(0);
    QVERIFY(!f.tipShown());

    f.move(1);
    QVERIFY(f.tipShown());
    QLabel* tip = CTipComboBox::TipWindow();
    QCOMPARE(tip->text(), kLong);
    // The tip is expected to overlap the row by 2 pixels on every side: a row 20 high gives a tip
    // 24 high whose top-left is the row's top-left minus (2, 2), mapped to global coordinates.
    const QRect over = f.itemRect(1).adjusted(-2, -2, 2, 2);
    QCOMPARE(tip->geometry().topLeft(), f.view()->viewport()->mapToGlobal(over.topLeft()));
    QCOMPARE(tip->height(), over.height());
    QVERIFY(tip->width() > QFontMetrics(f.view()->font()).horizontalAdvance(kLong));

    // within the same item nothing changes; a fitting item hides the tip; leaving hides it
    tip->move(tip->pos() + QPoint(0, 1));
    // The tip was nudged down one pixel first; if a move inside the same row repositioned it, that
    // extra pixel would disappear.
    f.move(1, 5);
    QCOMPARE(tip->geometry().top(), f.view()->viewport()->mapToGlobal(over.topLeft()).y() + 1);
    f.move(2);
    QVERIFY(!f.tipShown());
    f.move(1);
    QVERIFY(f.tipShown());
    QEvent leave(QEvent::Leave);
    // A Leave on the viewport must hide the tip even though no move to another row happened.
    QApplication::sendEvent(f.view()->viewport(), &leave);
    QVERIFY(!f.tipShown());
}

void TestTipComboBox::closingTheListHidesTheTip()
{
    Fixture f;
    f.move(1);
    QVERIFY(f.tipShown());
    f.combo.hidePopup();
    QVERIFY(!f.tipShown());
    // the tip is shared and outlives one box, not the last one
    {
        // A second box is built and destroyed; the shared label must survive it and stay
        // available.
        CTipComboBox other;
        QVERIFY(CTipComboBox::TipWindow());
    }
    QVERIFY(CTipComboBox::TipWindow());
}

void TestTipComboBox::excludedItemsKeepTheirBackground()
{
    Fixture f;
    const QPalette palette = f.view()->palette();
    QCOMPARE(f.selectedFill(0), palette.color(QPalette::Active, QPalette::Highlight));
    // Row 0 is excluded, so a selected paint must fall back to the Base colour, while row 2 keeps
    // Highlight until the exclusion is removed.
    f.combo.AddExcludedIndex(0);
    QCOMPARE(f.selectedFill(0), palette.color(QPalette::Active, QPalette::Base));
    QCOMPARE(f.selectedFill(2), palette.color(QPalette::Active, QPalette::Highlight));
    f.combo.RemoveExcludedIndex(0);
    QCOMPARE(f.selectedFill(0), palette.color(QPalette::Active, QPalette::Highlight));
}

QTEST_MAIN(TestTipComboBox)
#include "test_tip_combo_box.moc"
