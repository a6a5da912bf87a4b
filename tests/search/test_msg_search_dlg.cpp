// The search window offscreen: the index built when it opens, a typed search, pages, the found
// words marked, Enter opening a message (marked read), and a damaged index built again with no
// more than a status text.
#include "core/search/message_search.h"
#include "db/search/search_index.h"
#include "search_data.h"
#include "search_oracle.h"
#include "session/session.h"
#include "ui/controls/skin_button.h"
#include "ui/messaging/home_com_dlg.h"
#include "ui/messaging/match_highlight_delegate.h"
#include "ui/messaging/rec_box_dlg.h"
#include "ui/messaging/msg_content_dlg.h"
#include "ui/messaging/msg_search_dlg.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// The ids of the rows on the dialog's current page, in the order they are shown.
QList<qlonglong> shownIds(const CMsgSearchDlg& dlg)
{
    QList<qlonglong> ids;
    for (const search::SearchHit& hit : dlg.shown().rows)
        ids << hit.row.msgId;
    return ids;
}

// The spy only records signals sent after it is created. A signal already sent before this call is
// missed, and the wait gives up after 30 s.
bool waitFor(QObject* dlg, const char* signal)
{
    QSignalSpy spy(dlg, signal);
    return spy.wait(30000);
}

}  // namespace

// All tests share one MessagingDir with 120 generated messages and one session signed in as the
// principal of kGarden.
class MsgSearchDlgTest : public QObject {
    Q_OBJECT

    MessagingDir dir_;
    session::Session session_;

    // The signed-in principal of the generated garden; fetches against this address fail at once.
    void signIn()
    {
        session_.update([this](session::SessionData& s) {
            // The session is reset to defaults first, so nothing from an earlier state carries
            // over.
            s = session::SessionData{};
            s.ProgramDirectory = dir_.path();
            s.ServiceUrl = QStringLiteral("http://127.0.0.1:1/MasterService.asmx");
            s.CurrentGarden.GardenId = kGarden;
            s.CurrentUser.userid = kPrincipal;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.store(GeneratedMessages(120)));
        signIn();
    }

    void searchPageAndOpen()
    {
        CMsgSearchDlg dlg(session_, nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("搜索消息"));
        dlg.show();
        QVERIFY(waitFor(&dlg, SIGNAL(indexReady())));
        QCOMPARE(dlg.statusText()->text(), QStringLiteral("搜索索引已建立"));

        // Pressing Enter with an empty box shows a prompt and runs no search.
        QTest::keyClick(dlg.textBox(), Qt::Key_Return);
        QCOMPARE(dlg.statusText()->text(), QStringLiteral("请输入要查找的文字"));

        const search::SearchRequest request{QStringLiteral("家长"), search::Scope::All, kGarden, kPrincipal};
        const QList<qlonglong> expected = ScanConfig(dir_.path(), request);
        // More than 25 hits make sure there is a second page to move to.
        QVERIFY(expected.size() > 25);
        dlg.textBox()->setText(request.text);  // keyClicks types Latin-1 only
        QTest::keyClick(dlg.textBox(), Qt::Key_Return);
        QVERIFY(waitFor(&dlg, SIGNAL(searched())));
        QCOMPARE(shownIds(dlg), expected.mid(0, 25));
        QCOMPARE(dlg.results()->topLevelItemCount(), 25);
        QCOMPARE(dlg.statusText()->text(), QStringLiteral("找到%1条消息").arg(expected.size()));
        // This is ceiling division. For example, 26..50 hits give 2 pages and 51 hits give 3.
        const int pages = (int(expected.size()) - 1) / 25 + 1;
        QCOMPARE(dlg.pageText()->text(), QStringLiteral("第1页/总%1页").arg(pages));
        QTreeWidgetItem* first = dlg.results()->topLevelItem(0);
        const QString content = first->text(CMsgSearchDlg::ContentColumn);
        const QVariantList marks = first->data(CMsgSearchDlg::ContentColumn, MatchHighlightDelegate::MatchRangesRole).toList();
        // Each mark is a QPoint of start and length. The first hit may have matched only a name or
        // an attachment, so it has marks unless its text lacks the word.
        QVERIFY(!marks.isEmpty() || !content.contains(request.text));
        for (const QVariant& mark : marks)
            QCOMPARE(content.mid(mark.toPoint().x(), mark.toPoint().y()), request.text);

        dlg.findChild<QPushButton*>(QStringLiteral("nextPage"))->click();
        QVERIFY(waitFor(&dlg, SIGNAL(searched())));
        QCOMPARE(shownIds(dlg), expected.mid(25, 25));

        // Enter on a result opens it and marks it read
        QSignalSpy read(&dlg, &CMsgSearchDlg::messageRead);
        dlg.results()->setFocus();
        dlg.results()->setCurrentItem(dlg.results()->topLevelItem(2));
        QTest::keyClick(dlg.results(), Qt::Key_Return);
        QVERIFY(dlg.messageView() && dlg.messageView()->isVisible());
        // Row 2 of the second page is hit 25 + 2, so it is expected[27].
        const qlonglong opened = expected[27];
        QCOMPARE(dlg.messageView()->messageId(), opened);
        QCOMPARE(read.size(), 1);
        // The read state is checked in config itself, not only in the view.
        QCOMPARE(dir_.value(QStringLiteral("select new as v from MsgInfo where MsgId=?"), {opened}), QStringLiteral("0"));
        QCOMPARE(dlg.results()->topLevelItem(2)->data(CMsgSearchDlg::ReadColumn, Qt::UserRole).toBool(), false);
    }

    void damagedIndexIsBuiltAgainQuietly()
    {
        {
            QFile index(search::SearchIndexPath(dir_.path()));
            QVERIFY(index.open(QIODevice::ReadWrite));
            // This damages the index left by the earlier test. The block closes the file before
            // the dialog opens it.
            index.write(QByteArray(1024, 'z'));
        }
        CMsgSearchDlg dlg(session_, nullptr);
        dlg.show();
        QVERIFY(waitFor(&dlg, SIGNAL(indexReady())));
        QCOMPARE(dlg.statusText()->text(), QStringLiteral("搜索索引已损坏，已重新建立"));
        dlg.textBox()->setText(QStringLiteral("小红花 家长"));
        dlg.findChild<QPushButton*>(QStringLiteral("searchButton"))->click();
        QVERIFY(waitFor(&dlg, SIGNAL(searched())));
        const search::SearchRequest request{QStringLiteral("小红花 家长"), search::Scope::All, kGarden, kPrincipal};
        // After the quiet rebuild, the two-word search still shows the first 25 ids of the scan.
        QCOMPARE(shownIds(dlg), ScanConfig(dir_.path(), request).mid(0, 25));
    }

    // The messaging page opens one search window, from the list's "搜索" button or with Ctrl+F.
    void messagingPageOpensTheWindow()
    {
        CHomeComDlg home(session_, nullptr);
        home.resize(788, 420);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QVERIFY(!home.searchWindow());
        home.inbox()->button(QStringLiteral("搜索"))->click();
        CMsgSearchDlg* window = home.searchWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(waitFor(window, SIGNAL(indexReady())));
        window->hide();
        QApplication::setActiveWindow(&home);  // offscreen windows are not activated by hiding another
        home.inbox()->searchBox()->setFocus();
        QTest::keyClick(home.inbox()->searchBox(), Qt::Key_F, Qt::ControlModifier);
        // Ctrl+F shows the window that already exists and does not open a second one.
        QCOMPARE(home.searchWindow(), window);
        QVERIFY(window->isVisible());
        // Waits until the inbox fetch against the unreachable address has ended before the test
        // finishes.
        QTRY_VERIFY(!home.inbox()->fetcher()->busy());
    }
};

QTEST_MAIN(MsgSearchDlgTest)
#include "test_msg_search_dlg.moc"
