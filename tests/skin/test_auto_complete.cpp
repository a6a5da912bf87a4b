/*
 * Exercises the auto-complete drop-down on a line edit and on a combo box. The tests cover which
 * stored names match typed text and in what order, how the list is sized and placed under the
 * edit, scrolling past eight rows, keyboard and mouse selection, and hiding when the window moves,
 * resizes or loses focus. Each test builds its own Form, so no state passes between tests.
 */
#include "ui/controls/auto_complete_edit.h"
#include "ui/controls/auto_complete_list.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Mixed case and Chinese names, so matching must ignore case and sorting must be case-insensitive.
// li gives Li Na, LIAM, Lily, lisa, with the space sorting before letters.
const QStringList kNames = {QStringLiteral("lisa"), QStringLiteral("Bob"), QStringLiteral("LIAM"), QStringLiteral("olivia"),
                            QStringLiteral("Lily"), QStringLiteral("李娜"), QStringLiteral("Li Na"), QStringLiteral("Alice")};

// The window owns both edits through its layout. The window is shown and activated and the edit
// focused, so key clicks reach the edit and moving focus to other can close the list.
struct Form {
    Form()
    {
        window.setGeometry(50, 50, 300, 200);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        completer.attach(edit);
        for (const QString& name : kNames)
            completer.addString(name);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }
    CAutoCompleteList* list() const { return completer.dropDown(); }

    QWidget window;
    QLineEdit* edit = new QLineEdit;
    QLineEdit* other = new QLineEdit;
    CAutoCompleteEdit completer;
};

// Chinese arrives from the input method, not as key presses.
void type(QLineEdit* edit, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

}  // namespace

class TestAutoComplete : public QObject {
    Q_OBJECT
private slots:
    void matchesIgnoreCaseAndAreSorted_data();
    void matchesIgnoreCaseAndAreSorted();
    void moreThanEightMatchesScroll();
    void keysMoveTheSelectionAndClose();
    void clickingAMatchTakesIt();
    void hidesWhenTheParentMovesOrFocusLeaves();
    void worksOnAComboBox();
};

void TestAutoComplete::matchesIgnoreCaseAndAreSorted_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("li") << 1 << "li" << QStringList{"Li Na", "LIAM", "Lily", "lisa"};
    QTest::newRow("LI") << 1 << "LI" << QStringList{"Li Na", "LIAM", "Lily", "lisa"};
    QTest::newRow("lil") << 1 << "lil" << QStringList{"Lily"};
    QTest::newRow("chinese") << 1 << "李" << QStringList{"李娜"};
    QTest::newRow("no name begins so") << 1 << "iv" << QStringList{};
    // The 0x21 mode row expects names containing li anywhere, still sorted ignoring case.
    QTest::newRow("anywhere") << 0x21 << "li" << QStringList{"Alice", "Li Na", "LIAM", "Lily", "lisa", "olivia"};
}

void TestAutoComplete::matchesIgnoreCaseAndAreSorted()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    Form form;
    form.completer.setMode(mode);
    type(form.edit, typed);
    // The list shows exactly when something matches.
    QCOMPARE(form.list()->isVisible(), !expected.isEmpty());
    if (expected.isEmpty())
        return;
    QCOMPARE(form.list()->matches(), expected);
    // The list is sized to fit the matches, as wide as the edit, and placed at the edit's
    // lower-left corner in screen coordinates.
    QCOMPARE(form.list()->height(), form.list()->heightForRows(int(expected.size())));
    QCOMPARE(form.list()->width(), form.edit->width());
    QCOMPARE(form.list()->pos(), form.edit->mapToGlobal(QPoint(0, form.edit->height())));
    // emptying the box hides the drop-down
    form.edit->selectAll();
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    QVERIFY(!form.list()->isVisible());
}

void TestAutoComplete::moreThanEightMatchesScroll()
{
    Form form;
    // Added from Lin 12 down to Lin 01, zero-padded, so Lin 01 coming first proves the list is
    // sorted rather than kept in insertion order.
    for (int i = 12; i >= 1; --i)
        form.completer.addString(QStringLiteral("Lin %1").arg(i, 2, 10, QLatin1Char('0')));
    QTest::keyClicks(form.edit, QStringLiteral("lin"));
    CAutoCompleteList* list = form.list();
    QCOMPARE(list->count(), 12);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Lin 01"));
    // Twelve matches still give a height of eight rows plus the frame; the rest is reached by
    // scrolling.
    QCOMPARE(list->height(), 8 * list->rowHeight() + 2 * list->frameWidth());
    QCOMPARE(list->viewport()->height() / list->rowHeight(), 8);
    // QTRY waits because the scroll bar may become visible only after pending events run.
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
}

void TestAutoComplete::keysMoveTheSelectionAndClose()
{
    Form form;
    // l matches four names, and Down copies the highlighted name into the edit.
    QTest::keyClicks(form.edit, QStringLiteral("l"));
    QCOMPARE(form.list()->count(), 4);
    QTest::keyClick(form.edit, Qt::Key_Down);
    QCOMPARE(form.edit->text(), QStringLiteral("Li Na"));
    QTest::keyClick(form.edit, Qt::Key_Down);
    QCOMPARE(form.edit->text(), QStringLiteral("LIAM"));
    QTest::keyClick(form.edit, Qt::Key_End);
    QCOMPARE(form.edit->text(), QStringLiteral("lisa"));
    // Down on the last match stays there, and PageDown lands on the last of these four.
    QTest::keyClick(form.edit, Qt::Key_Down);
    QCOMPARE(form.edit->text(), QStringLiteral("lisa"));
    QTest::keyClick(form.edit, Qt::Key_Home);
    QCOMPARE(form.edit->text(), QStringLiteral("Li Na"));
    QTest::keyClick(form.edit, Qt::Key_PageDown);
    QCOMPARE(form.edit->text(), QStringLiteral("lisa"));
    QVERIFY(form.list()->isVisible());  // moving does not re-filter
    QTest::keyClick(form.edit, Qt::Key_Escape);
    QVERIFY(!form.list()->isVisible());

    // Editing the text reopens the list, and Return closes it.
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    QVERIFY(form.list()->isVisible());
    QTest::keyClick(form.edit, Qt::Key_Return);
    QVERIFY(!form.list()->isVisible());
}

void TestAutoComplete::clickingAMatchTakesIt()
{
    Form form;
    QTest::keyClicks(form.edit, QStringLiteral("li"));
    CAutoCompleteList* list = form.list();
    // Row 2 of the sorted matches for li is Lily.
    const QRect row = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(form.edit->text(), QStringLiteral("Lily"));
    QVERIFY(!list->isVisible());
}

void TestAutoComplete::hidesWhenTheParentMovesOrFocusLeaves()
{
    Form form;
    QTest::keyClicks(form.edit, QStringLiteral("li"));
    QTest::qWait(300);
    QVERIFY(form.list()->isVisible());
    // Moving or resizing the window hides the list after pending events, hence QTRY; a focus
    // change hides it at once.
    form.window.move(form.window.pos() + QPoint(40, 0));
    QTRY_VERIFY(!form.list()->isVisible());

    // The text becomes lil, which still matches Lily, so the list reopens.
    QTest::keyClicks(form.edit, QStringLiteral("l"));
    QVERIFY(form.list()->isVisible());
    form.window.resize(form.window.width() + 20, form.window.height());
    QTRY_VERIFY(!form.list()->isVisible());

    QTest::keyClick(form.edit, Qt::Key_Backspace);
    QVERIFY(form.list()->isVisible());
    form.other->setFocus();
    QVERIFY(!form.list()->isVisible());
}

void TestAutoComplete::worksOnAComboBox()
{
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->resize(180, 24);
    CAutoCompleteEdit completer;
    completer.attach(combo);
    for (const QString& name : kNames)
        completer.addString(name);
    window.show();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("lI"));
    // Mixed-case lI matches the same four names as li.
    QCOMPARE(completer.dropDown()->matches(), (QStringList{"Li Na", "LIAM", "Lily", "lisa"}));
    // On a combo the list takes the combo's width.
    QCOMPARE(completer.dropDown()->width(), combo->width());
}

QTEST_MAIN(TestAutoComplete)
#include "test_auto_complete.moc"
