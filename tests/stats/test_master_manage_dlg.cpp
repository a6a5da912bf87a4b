// The statistics page against the demo service: the tables it shows, what its cells open, the
// class row double click, refresh while busy, and the export read back with xlrd.
#include "core/stats/statistics_worker.h"
#include "platform/ini_file.h"
#include "ui/skinned/message_box.h"
#include "signed_in_garden.h"
#include "ui/controls/quelm_header_ctrl.h"
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/manage/master_manage_dlg.h"
#include "ui/manage/operlist_item_date.h"
#include "ui/manage/usage_chart_view.h"
#include "tests/xls/workbook_checker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <optional>

namespace {

// Records what the shell is asked to open.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // Local paths of every file URL handed to the desktop services, in arrival order; init clears
    // it so each test sees only its own opens.
    QStringList paths;
public slots:
    // Named by string in setUrlHandler; toLocalFile turns the file URL back into a plain path, so
    // the export test can compare it with savePath_ directly.
    void open(const QUrl& url) { paths << url.toLocalFile(); }
};

// Text colour the tables give zero counts and the never-signed-in cell, checked against the quiet
// child's row.
const COLORREF kRed = RGB(255, 0, 0);

}  // namespace

// One page, built in initTestCase, serves every test slot in declaration order, so each test
// inherits the class, view and size the previous one left; several tests first reset the class box
// to row 0 or switch back to the parents view for that reason.
class MasterManageDlgTest : public QObject {
    Q_OBJECT

    SignedInGarden garden_;
    OpenedFiles opened_;
    // Requests the page hands to the detail opener hook in place of a window; a test that expects
    // a cell to open nothing checks that this stays empty.
    QList<stats::UsageDetailRequest> details_;
    // Every message box the page raises, as caption, tab, text; the handler answers IDOK so no box
    // ever blocks the test.
    QStringList boxes_;
    // What the save prompt hook returns; an empty path plays a cancelled prompt.
    QString savePath_;
    std::unique_ptr<CMasterManageDlg> page_;

    CMasterManageDlg& page() { return *page_; }

    // Idle means no fetch running and none queued behind it; checking only busy would miss a
    // refresh waiting its turn.
    bool idle() const { return !page_->worker()->busy() && !page_->worker()->retryPending(); }

    // Reads the header texts live, so the result follows whichever table (garden or class, parents
    // or teachers) is currently shown.
    QStringList headings()
    {
        QStringList out;
        const CQuelm_HeaderCtrl* header = page().list()->GetHeaderCtrl();
        for (int i = 0; i < header->GetItemCount(); ++i)
            out << header->GetItemText(i);
        return out;
    }

    // Linear search on kind and id; returns nullptr when the row is absent, which callers check
    // with QVERIFY before dereferencing.
    OPERLIST_ITEM_DATE* rowOf(int kind, int id)
    {
        for (int r = 0; r < page().list()->GetItemCount(); ++r) {
            auto* row = static_cast<OPERLIST_ITEM_DATE*>(page().list()->GetItemData(r));
            if (row->kind == kind && row->id == id)
                return row;
        }
        return nullptr;
    }

    // Matches by pointer identity against the item data, returning -1 when the row is not in the
    // list.
    int indexOf(const LISTCTRL_DATE* row)
    {
        for (int r = 0; r < page().list()->GetItemCount(); ++r)
            if (page().list()->GetItemData(r) == row)
                return r;
        return -1;
    }

    // Position of a heading in the current table, -1 when that heading is not shown.
    int columnOf(const QString& heading) { return int(headings().indexOf(heading)); }

    // Centre of the sub-item rectangle, in the coordinates pressCell and the double-click test
    // hand to the list's viewport.
    QPoint cellCentre(int row, int column)
    {
        return page().list()->GetSubItemRect(row, column).center();
    }

    void pressCell(int row, int column)
    {
        QTest::mouseClick(page().list()->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    }

    // Row 0 of the class box is the whole garden, so the class at index i of ClassList sits at row
    // i + 1; for example the class at index 1 is row 2.
    void selectClass(int classId)
    {
        const QList<ClassInfo>& classes = garden_.session.data().ClassList;
        for (int i = 0; i < classes.size(); ++i)
            if (classes[i].ClassId == classId)
                page().classBox()->setCurrentRow(i + 1);
    }

    // Saves a grab only when STATS_SCREENSHOT_DIR is set, so ordinary runs write nothing.
    void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("STATS_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(50);  // scroll bars settle after the layout
        QVERIFY(page().grab().save(QDir(dir).filePath(name)));
    }

private slots:
    void initTestCase()
    {
        // Starts the demo service and signs in; on failure the garden's error text becomes the
        // failure message.
        QVERIFY2(garden_.start(), qPrintable(garden_.error()));
        // Routes file URL opens to opened_ instead of the desktop shell, so the export test can
        // see the file it would have opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "open");
        // Message boxes are recorded and answered at once instead of shown.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes_ << r.caption + u'\t' + r.text;
            return int(platform::IDOK);
        });
        // Both hooks are static and installed before the page exists, so everything the page does
        // from construction on uses them.
        CMasterManageDlg::setSavePathPrompt([this](QWidget*) { return savePath_; });
        CMasterManageDlg::setDetailOpener(
            [this](QWidget*, const session::SessionData&, const stats::UsageDetailRequest& request) { details_ << request; });
        page_ = std::make_unique<CMasterManageDlg>(garden_.session, nullptr, QRect(0, 0, 1100, 560));
        page().show();
        page().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));  // F5 reaches an active window
        // Construction itself starts the first fetch; the wait then lets it and any queued retry
        // finish, up to 20 seconds, so later tests see filled tables.
        QVERIFY(page().worker()->busy());
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
    }
    void cleanupTestCase()
    {
        // The page goes first, while the URL handler it may call is still registered.
        page_.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    void init()
    {
        details_.clear();
        boxes_.clear();
        opened_.paths.clear();
        // Drops faults such as delays left by an earlier test so they cannot slow or fail the next
        // one.
        QVERIFY(garden_.service.clearFaults());
    }

    void startsWithTheGardenOfParents()
    {
        // The page opens in the parents view; its own button is disabled as the mark of the active
        // view.
        QVERIFY(!page().parentsButton()->isEnabled());
        QVERIFY(!page().teachersView());
        // One row per class plus the leading whole-garden row.
        QCOMPARE(page().classBox()->count(), garden_.session.data().ClassList.size() + 1);
        QCOMPARE(page().classBox()->item(0)->text(), QStringLiteral("全园"));
        QCOMPARE(headings(), (QStringList{"班级名称", "班级学号", "家长登录", "家长下载", "家长上传"}));
        // The garden table likewise has a total row at index 0 followed by one row per class.
        QCOMPARE(page().list()->GetItemCount(), garden_.session.data().ClassList.size() + 1);
        const LISTCTRL_DATE* total = page().list()->GetItemData(0);
        QCOMPARE(total->cells[0].text, QStringLiteral("全园总计"));
        QVERIFY(total->cells[2].text.endsWith(QStringLiteral("次")));
        QVERIFY(total->cells[2].text != QStringLiteral("0次"));  // the sample is busy lately
        // The total row's fixed background, clicked and frame colours.
        QCOMPARE(total->cells[0].background, RGB(214, 242, 243));
        QCOMPARE(total->cells[0].clickedBackground, RGB(100, 200, 100));
        QCOMPARE(total->cells[0].frameColor, RGB(150, 150, 150));
        // No info text on the garden table; a class table shows its child count here.
        QVERIFY(page().infoText().isEmpty());
        // The chart's measure follows the view: parents start on logins, teachers on flowers.
        QCOMPARE(page().chart()->measureBox()->currentText(), QStringLiteral("家长登录"));
        screenshot(QStringLiteral("garden-parents.png"));
    }

    // The table is the page: at the main window's first size the chart folds away below it and
    // takes rows only when asked for, which is remembered.
    void chartSitsBesideTheTableOrFoldsBelowIt()
    {
        // At 1100×560 the list starts at (180, 44) and its bottom() sits 6 pixels above the page
        // edge, bottom() being height − 1 − 6 = 553.
        const QRect list = page().list()->geometry();
        QCOMPARE(list.topLeft(), QPoint(180, 44));
        QCOMPARE(list.bottom(), page().height() - 6 - 1);
        QVERIFY(page().chart()->x() > list.right());
        QVERIFY(page().chart()->isVisible() && page().chartToggle()->isHidden());

        // At 788×420 the list spans to x = 782 and y = 413, leaving no room beside it, so the
        // chart hides and the toggle appears.
        page().resize(788, 420);
        QCOMPARE(page().list()->geometry(), QRect(QPoint(180, 44), QPoint(788 - 5 - 1, 420 - 6 - 1)));
        QVERIFY(page().chart()->isHidden());
        QVERIFY(page().chartToggle()->isVisible());
        // the main window's status line covers the page's bottom-left corner: the buttons stay above it
        QVERIFY(page().refreshButton()->geometry().bottom() < 420 - 6 - 18);
        screenshot(QStringLiteral("garden-narrow.png"));

        // The chart's placement is stored in main.ini under the program directory.
        const QString ini = garden_.session.data().ProgramDirectory + QStringLiteral("main.ini");
        // The first toggle click puts the chart below the list, ending at y = 413, and stores 1;
        // the second hides it and stores 0.
        QTest::mouseClick(page().chartToggle(), Qt::LeftButton);
        QVERIFY(page().chart()->isVisible());
        QVERIFY(page().chart()->y() > page().list()->geometry().bottom());
        QCOMPARE(page().chart()->geometry().bottom(), 420 - 6 - 1);
        QCOMPARE(platform::readProfileString("View", "usage_chart_below", {}, 40, ini), QStringLiteral("1"));
        QTest::mouseClick(page().chartToggle(), Qt::LeftButton);
        QVERIFY(page().chart()->isHidden());
        QCOMPARE(platform::readProfileString("View", "usage_chart_below", {}, 40, ini), QStringLiteral("0"));
        // Back at the wide size the chart returns beside the table, the layout every later test
        // expects.
        page().resize(1100, 560);
        QVERIFY(page().chart()->isVisible());
    }

    void quietChildShowsItsZeros()
    {
        // Choosing a class replaces the garden table with that class's children table.
        selectClass(garden_.quietClass);
        // The quiet class has eight children in the sample service.
        QCOMPARE(page().infoText(), QStringLiteral("孩子人数：8"));
        QCOMPARE(headings(), (QStringList{"孩子姓名", "孩子学号", "家长登录", "家长下载", "家长上传", "最后登录", "成长档案"}));
        OPERLIST_ITEM_DATE* quiet = rowOf(stats::ChildUsageRow, garden_.quietChild);
        QVERIFY(quiet);
        const LISTCTRL_CELL& login = quiet->cells[size_t(columnOf("家长登录"))];
        QCOMPARE(login.text, QStringLiteral("0次"));
        // A zero login count is written as 0次 and painted red.
        QCOMPARE(login.textColor, kRed);
        const LISTCTRL_CELL& last = quiet->cells[size_t(columnOf("最后登录"))];
        QCOMPARE(last.text, QStringLiteral("未曾登录"));
        QCOMPARE(last.textColor, kRed);
        const int upload = columnOf("家长上传");
        // A zero upload is still a link cell; the press below shows it opens nothing.
        QCOMPARE(quiet->cells[size_t(upload)].text, QStringLiteral("0"));
        QCOMPARE(quiet->cells[size_t(upload)].kind, int(LIST_CELL_LINK));
        pressCell(indexOf(quiet), upload);
        QVERIFY(details_.isEmpty());  // a "0" link opens nothing
        screenshot(QStringLiteral("class-parents.png"));

        // Switching to teachers rebuilds the same class table with teacher columns.
        QTest::mouseClick(page().teachersButton(), Qt::LeftButton);
        QVERIFY(page().teachersView());
        QVERIFY(!page().teachersButton()->isEnabled() && page().parentsButton()->isEnabled());
        QCOMPARE(page().chart()->measureBox()->currentText(), QStringLiteral("得花数"));
        quiet = rowOf(stats::ChildUsageRow, garden_.quietChild);
        const LISTCTRL_CELL& growth = quiet->cells[size_t(columnOf("成长档案"))];
        // The 0.999 profile fraction truncates to 99%, shown in black (COLORREF 0), not red.
        QCOMPARE(growth.text, QStringLiteral("99%"));
        QCOMPARE(growth.textColor, COLORREF(0));
        page().chart()->setMeasure(stats::UsageMeasure::GrowthPercent);
        // With the growth measure the chart's lagging text starts with 最少：.
        QVERIFY(page().chart()->laggingText().startsWith(QStringLiteral("最少：")));
        screenshot(QStringLiteral("class-teachers.png"));
        // Back to parents so later tests start from that view.
        QTest::mouseClick(page().parentsButton(), Qt::LeftButton);
        QVERIFY(!page().teachersView());
    }

    void linkCellsOpenTheirDetail()
    {
        // Row 0 shows the whole garden; the teachers view then gives the photo column.
        page().classBox()->setCurrentRow(0);
        QTest::mouseClick(page().teachersButton(), Qt::LeftButton);
        const int photos = columnOf("照片");
        pressCell(0, photos);  // the garden total opens nothing
        QVERIFY(details_.isEmpty());
        std::optional<int> row;
        // Scans past the total row for the first class with a nonzero photo count; the sample data
        // must hold one.
        for (int r = 1; r < page().list()->GetItemCount() && !row; ++r)
            if (page().list()->GetItemData(r)->cells[size_t(photos)].text != QStringLiteral("0"))
                row = r;
        QVERIFY(row);
        pressCell(*row, photos);
        QCOMPARE(details_.size(), 1);
        const auto* item = static_cast<OPERLIST_ITEM_DATE*>(page().list()->GetItemData(*row));
        // rowKind 1 is the class row and detailType 2 the photo detail, matching the engine's
        // detail-link table.
        QCOMPARE(details_[0].rowId, item->id);
        QCOMPARE(details_[0].rowKind, 1);
        QCOMPARE(details_[0].detailType, 2);
        QCOMPARE(details_[0].range.start, stats::UsageRangeOf(page().startPicker()->date(), page().endPicker()->date()).start);
        // The request's end is the day after the end picker, since the range end is exclusive (31
        // March gives 1 April 00:00).
        QCOMPARE(details_[0].range.end, stats::UsageDateText(page().endPicker()->date().addDays(1)));
        screenshot(QStringLiteral("garden-teachers.png"));
        // Restores the parents view for the following tests.
        QTest::mouseClick(page().parentsButton(), Qt::LeftButton);
    }

    void doubleClickOnAClassOpensItsTable()
    {
        page().classBox()->setCurrentRow(0);
        // The class at ClassList index 1 is row 2 of the class box.
        const ClassInfo second = garden_.session.data().ClassList.at(1);
        const int row = indexOf(rowOf(stats::ClassUsageRow, second.ClassId));
        QVERIFY(row > 0);
        // Double click on column 1, the number column, which is not a link.
        QTest::mouseDClick(page().list()->viewport(), Qt::LeftButton, {}, cellCentre(row, 1));
        QCOMPARE(page().classBox()->currentRow(), 2);
        // The class table opens with its class total row first, then one row per child.
        QCOMPARE(page().list()->GetItemData(0)->cells[0].text, QStringLiteral("全班总计"));
        QCOMPARE(page().list()->GetItemCount(), second.babies.size() + 1);
        // The double click only switches tables; no detail request is made.
        QVERIFY(details_.isEmpty());
    }

    void refreshWhileBusyWaitsItsTurn()
    {
        // Delaying the records call keeps the first fetch busy long enough for a second refresh to
        // arrive.
        QVERIFY(garden_.service.setFault(QStringLiteral("GetSRecordsByGidXml"), QStringLiteral("delay"), 1500, 1));
        QTest::mouseClick(page().refreshButton(), Qt::LeftButton);
        QVERIFY(page().worker()->busy());
        QTest::keyClick(page().list(), Qt::Key_F5);  // F5 is a refresh too
        // The refresh made while busy is queued as a retry rather than started alongside.
        QVERIFY(page().worker()->retryPending());
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        // After both fetches the table holds more than the total row.
        QVERIFY(page().list()->GetItemCount() > 1);
    }

    void exportWritesTheTableAndOpensIt()
    {
        page().classBox()->setCurrentRow(0);
        // The temporary folder and the exported file are removed when dir goes out of scope.
        QTemporaryDir dir;
        savePath_ = dir.filePath(QStringLiteral("统计.xls"));
        QTest::mouseClick(page().exportButton(), Qt::LeftButton);
        // A successful write raises no message box and opens exactly the saved file.
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(opened_.paths, QStringList{savePath_});
        // The workbook is read back through xlrd; the first sheet's cells arrive as an array of
        // rows.
        const QJsonObject book = checkWorkbook(savePath_);
        const QJsonArray cells = at(book, QStringLiteral("xlrd/sheets/0/cells")).toArray();
        // One heading row followed by one row per list row.
        QCOMPARE(cells.size(), page().list()->GetItemCount() + 1);
        const QStringList shown = headings();
        for (int c = 0; c < shown.size(); ++c)
            QCOMPARE(cells[0].toArray()[c].toString(), shown[c]);
        // Every exported cell holds exactly the text the list shows.
        for (int r = 0; r < page().list()->GetItemCount(); ++r)
            for (size_t c = 0; c < page().list()->GetItemData(r)->cells.size(); ++c)
                QCOMPARE(cells[r + 1].toArray()[int(c)].toString(), page().list()->GetItemData(r)->cells[c].text);

        // cancelled: nothing written, nothing opened
        opened_.paths.clear();
        // An empty path is taken as a cancelled prompt.
        savePath_.clear();
        QTest::mouseClick(page().exportButton(), Qt::LeftButton);
        QVERIFY(opened_.paths.isEmpty());

        // A folder that does not exist makes the write fail, raising a single box since boxes_ was
        // empty before.
        savePath_ = dir.filePath(QStringLiteral("no such folder/统计.xls"));
        QTest::mouseClick(page().exportButton(), Qt::LeftButton);
        QCOMPARE(boxes_, QStringList{QStringLiteral("Lumaqi-园长端\t保存失败")});
    }

    void closeEndsTheWorker()
    {
        // A long delay keeps the fetch running while Close is called.
        QVERIFY(garden_.service.setFault(QStringLiteral("GetSRecordsByGidXml"), QStringLiteral("delay"), 30000, 1));
        page().StartFetch();
        QVERIFY(page().worker()->busy());
        page().Close();
        page().StartFetch();  // refused once closed
        // After Close a new fetch request is neither started nor queued.
        QVERIFY(!page().worker()->retryPending());
    }

    // The main window closed while the page fetches, again and again: each close ends the fetch
    // at once and leaves the session's figures as the last whole fetch stored them.
    void closingMidFetchManyTimes()
    {
        // A copy of the figures before any round, to compare against at the end.
        const QList<ClassInfo> before = garden_.session.data().ClassList;
        QStringList texts;
        // The percentages call is delayed for many calls so every round's fetch stalls on it.
        QVERIFY(garden_.service.setFault(QStringLiteral("GetNMTPecrentByGid"), QStringLiteral("delay"), 30000, 100));
        for (int round = 0; round < 8; ++round) {
            // Each round builds a fresh page on the shared session; its constructor starts a
            // fetch.
            CMasterManageDlg closing(garden_.session, nullptr, QRect(0, 0, 900, 500));
            connect(&closing, &CMasterManageDlg::statusText, this, [&texts](const QString& text) { texts << text; });
            QTRY_VERIFY(closing.worker()->busy());
            // Closes at 0, 30, …, 210 ms, hitting different points of the fetch.
            QTest::qWait(round * 30);
            closing.Close();
        }
        // Each of the eight rounds emitted fetching and closing once and never reached analysed.
        QCOMPARE(texts.count(stats::kFetchingText), 8);
        QCOMPARE(texts.count(stats::kClosingText), 8);
        QCOMPARE(texts.count(stats::kAnalysedText), 0);
        const QList<ClassInfo>& after = garden_.session.data().ClassList;
        // Unchanged login counts show no interrupted fetch committed figures to the session.
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after[i].usage.loginNum, before[i].usage.loginNum);
    }
};

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(MasterManageDlgTest)
#include "test_master_manage_dlg.moc"
