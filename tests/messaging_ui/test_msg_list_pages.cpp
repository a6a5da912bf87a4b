// The messaging page with its inbox and outbox over local tables: paging, dates, search, sorting,
// delete, opening a message, the context menu and the new-message popup. The service address
// leads nowhere, so every fetch fails and only what the test stores is listed.
#include "session/session_data.h"
#include "messaging_fixture.h"
#include "messaging_ui_fixture.h"
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/tip_combo_box.h"
#include "ui/messaging/home_com_dlg.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/msg_content_dlg.h"
#include "ui/messaging/msg_list_row.h"
#include "ui/messaging/notify_dlg.h"
#include "ui/messaging/rec_box_dlg.h"
#include "ui/messaging/send_box_dlg.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Garden id written into the session in init() and passed to every store call, so the pages read
// back what the test stores.
constexpr int kGarden = 7;
// Id of the signed-in user: inbox rows name it as receiver (RvId) and sentRow names it as sender
// (SendId).
constexpr int kPrincipal = 100;
// Status the probe records when a page's fetch fails; open() and the outbox test wait for it
// before going on.
const QString kFetchFailed = QStringLiteral("向服务器获取消息失败.../2000");

// Formats a time with no milliseconds and no zone; the view test compares its first 19 characters,
// with the 'T' turned into a space, against the shown time.
QString timeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Builds one message received by the principal from sender id 900, with body text "消息 <id>"; att
// holds attachments as "name|storedName:" entries, and the view uses the part after '|' in each
// entry's address.
ReplyRow inboxRow(int id, const QString& intime, const QString& sender = QStringLiteral("王老师"),
                  const QString& att = {})
{
    ReplyRow r;
    r.MsgId = QString::number(id);
    r.InTime = intime;
    r.MsgInfo = QStringLiteral("消息 %1").arg(id);
    r.SendId = QStringLiteral("900");
    r.SendName = sender;
    r.RvId = QString::number(kPrincipal);
    r.RvName = QStringLiteral("园长");
    r.Att = att;
    return r;
}

// A message the principal sent today to the given receivers.
ReplyRow sentRow(const QString& receiverIds, const QString& receiverNames)
{
    // Reuses id 5 and a time of 10:00 today, then overrides only the sender and receiver fields,
    // so a comma-separated id list pairs with a semicolon-separated name list.
    ReplyRow sent = inboxRow(5, timeText(QDateTime(QDate::currentDate(), QTime(10, 0))));
    sent.SendId = QString::number(kPrincipal);
    sent.SendName = QStringLiteral("园长");
    sent.RvId = receiverIds;
    sent.RvName = receiverNames;
    return sent;
}

// Ids run from firstId, timed one minute apart from 09:00 three days back, so higher ids are
// newer: inboxRows(3) gives ids 1, 2, 3 at 09:00, 09:01, 09:02, which list newest first as 3, 2,
// 1; a count of 0 yields no rows.
QList<ReplyRow> inboxRows(int count, int firstId = 1)
{
    QList<ReplyRow> rows;
    const QDateTime base = QDateTime(QDate::currentDate().addDays(-3), QTime(9, 0));
    for (int i = 0; i < count; ++i)
        rows << inboxRow(firstId + i, timeText(base.addSecs(60 * i)));
    return rows;
}

// Counts only visible popups, so one that has been closed but not yet deleted is not counted;
// cleanup() deletes whatever this still finds.
QList<CNotifyDlg*> popups()
{
    QList<CNotifyDlg*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<CNotifyDlg*>(w); popup && popup->isVisible())
            found << popup;
    }
    return found;
}

}  // namespace

// Each test gets a fresh messaging directory, session and probe from init(), and opens the page
// itself through open().
class MsgListPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MessagingDir> dir_;
    std::unique_ptr<WindowsProbe> probe_;
    std::unique_ptr<CHomeComDlg> home_;

    // Valid only after open() has created home_.
    CRecBoxDlg* inbox() const { return home_->inbox(); }
    // Reads one column's cell text for every row, in display order, which lets sorting and search
    // be checked by name.
    QStringList column(CMsgListPage* page, int column) const
    {
        QStringList texts;
        for (int i = 0; i < page->list()->GetItemCount(); ++i)
            texts << page->row(i)->cells[column].text;
        return texts;
    }
    // Finds the page's button by its caption text.
    bool enabled(CMsgListPage* page, const QString& caption) const { return page->button(caption)->isEnabled(); }

    // Opens the messaging page; its first fetch fails, which leaves the list empty.
    void open()
    {
        // The page has no parent; the probe watches it so statuses and message boxes it raises can
        // be checked.
        home_ = std::make_unique<CHomeComDlg>(TestSession(), nullptr);
        probe_->watch(home_.get());
        home_->resize(788, 420);
        home_->show();
        // Showing the page starts its first fetch; waiting for the failure status keeps that fetch
        // from overlapping the test's own reloads.
        QTRY_VERIFY_WITH_TIMEOUT(probe_->statuses().contains(kFetchFailed), 10000);
        // The status can come before the fetcher clears its busy flag, so this waits for that flag
        // too.
        QTRY_VERIFY(!inbox()->fetcher()->busy());
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<MessagingDir>();
        QVERIFY(dir_->isValid());
        InstallSkin(dir_->path());
        // The whole session is reset before the fields are set, so nothing from an earlier test
        // carries over.
        TestSession().update([this](session::SessionData& s) {
            s = session::SessionData{};
            s.ProgramDirectory = dir_->path();
            s.ServiceUrl = QStringLiteral("http://127.0.0.1:1/MasterService.asmx");
            s.CurrentGarden.GardenId = kGarden;
            s.CurrentUser.userid = kPrincipal;
        });
        probe_ = std::make_unique<WindowsProbe>();
    }

    // The page goes first, so its windows are gone before the probe that watches them and the
    // directory they read are destroyed.
    void cleanup()
    {
        home_.reset();
        // Popups are top-level windows outside the page, so they are deleted here by hand.
        for (CNotifyDlg* popup : popups())
            delete popup;
        probe_.reset();
        dir_.reset();
    }

    void aFailedFirstFetchLeavesTheListEmptyAndLosesNothing()
    {
        // Setting E1 to '1' leaves the rows as the popup test finds them after its popup is
        // dismissed, so no new-message popup opens here.
        QVERIFY(dir_->store(inboxRows(3), kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        QCOMPARE(inbox()->list()->GetItemCount(), 0);
        // The failed fetch removed none of the stored rows.
        QCOMPARE(dir_->value("select count(*) as v from MsgInfo"), QStringLiteral("3"));
        // Reload reads the local table only, so all 3 stored rows now appear.
        inbox()->Reload();
        QCOMPARE(inbox()->list()->GetItemCount(), 3);
        QVERIFY(probe_->statuses().endsWith(QStringLiteral("查询数据完毕.../1000")));
    }

    // A page holds 25 rows: 25 messages fit one page and 26 spill one row onto a second, while 0
    // messages show page 0 of 0.
    void paging_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("firstPage");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("next");
        QTest::newRow("none") << 0 << "第0页/总0页" << 0 << false;
        QTest::newRow("25: one page") << 25 << "第1页/总1页" << 25 << false;
        QTest::newRow("26: two pages") << 26 << "第1页/总2页" << 25 << true;
    }
    void paging()
    {
        QFETCH(int, messages);
        QFETCH(QString, firstPage);
        QFETCH(int, rows);
        QFETCH(bool, next);
        QVERIFY(dir_->store(inboxRows(messages), kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        inbox()->Reload();
        QCOMPARE(inbox()->pageText()->text(), firstPage);
        QCOMPARE(inbox()->list()->GetItemCount(), rows);
        QCOMPARE(enabled(inbox(), "下一页"), next);
        QVERIFY(!enabled(inbox(), "上一页"));
        // Single-page cases end here; only the two-page case goes on to the second page.
        if (!next)
            return;
        QTest::mouseClick(inbox()->button("下一页"), Qt::LeftButton);
        QCOMPARE(inbox()->pageText()->text(), QStringLiteral("第2页/总2页"));
        QCOMPARE(inbox()->list()->GetItemCount(), messages - 25);
        QVERIFY(enabled(inbox(), "上一页"));
        QVERIFY(!enabled(inbox(), "下一页"));
        // a typed page beyond the last is clamped; text that is no number goes to the first
        inbox()->pageBox()->setText("9");
        inbox()->GoToPage();
        // Page 9 is past the last page of 2, so the page stays at 2.
        QCOMPARE(inbox()->currentPage(), 2);
        inbox()->pageBox()->setText("abc");
        inbox()->GoToPage();
        QCOMPARE(inbox()->currentPage(), 1);
    }

    // Page 2 holds only the 26th row; deleting it empties that page, so the page falls back to
    // page 1 with its 25 rows.
    void deletingTheLastPageClampsToTheNewLastPage()
    {
        QVERIFY(dir_->store(inboxRows(26), kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        inbox()->Reload();
        inbox()->NextPage();
        QCOMPARE(inbox()->list()->GetItemCount(), 1);
        // Delete stays disabled until at least one row is checked.
        QVERIFY(!enabled(inbox(), "删除"));
        QTest::mouseClick(inbox()->button("全选/不选"), Qt::LeftButton);
        QVERIFY(enabled(inbox(), "删除"));
        QTest::mouseClick(inbox()->button("删除"), Qt::LeftButton);
        QCOMPARE(inbox()->pageText()->text(), QStringLiteral("第1页/总1页"));
        QCOMPARE(inbox()->list()->GetItemCount(), 25);
        QVERIFY(!enabled(inbox(), "删除"));
        // the oldest message sorts last (newest first): it is the one marked deleted, not removed
        QCOMPARE(dir_->column("select MsgId as v from MsgInfo where del=1"), QStringList{"1"});
        // All 26 rows remain in the table after the delete.
        QCOMPARE(dir_->value("select count(*) as v from MsgInfo"), QStringLiteral("26"));
    }

    void checkBoxesThroughTheList()
    {
        QVERIFY(dir_->store(inboxRows(2), kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        inbox()->Reload();
        CQuelm_MsgListCtrl* list = inbox()->list();
        const QRect cell = list->GetSubItemRect(0, MSG_LISTCTRL_DATE::CheckColumn);
        const QPoint box = cell.topLeft() + QPoint(10, 10);  // the box sits at left + 5, top + 4
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
        QVERIFY(inbox()->row(0)->checked());
        QVERIFY(enabled(inbox(), "删除"));
        // "全选/不选" with some checked checks all; again unchecks all
        inbox()->CheckAll();
        QVERIFY(inbox()->row(0)->checked() && inbox()->row(1)->checked());
        inbox()->CheckAll();
        QVERIFY(!inbox()->row(0)->checked() && !inbox()->row(1)->checked());
        QVERIFY(!enabled(inbox(), "删除"));
        // Two clicks on the same box check and then uncheck it, so delete is disabled again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
        QVERIFY(!enabled(inbox(), "删除"));
    }

    // An apostrophe in the search text must not break the query: "'B" matches only O'Brien, and
    // "'" alone matches the two names that contain one.
    void searchFindsNamesWithAQuote()
    {
        const QString day = timeText(QDateTime(QDate::currentDate(), QTime(8, 0)));
        QVERIFY(dir_->store({inboxRow(1, day, QStringLiteral("O'Brien")), inboxRow(2, day, QStringLiteral("李老师")),
                             inboxRow(3, day, QStringLiteral("D'Arcy"))},
                            kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        inbox()->searchBox()->setText("'B");
        // Return in the search box runs the search.
        QTest::keyClick(inbox()->searchBox(), Qt::Key_Return);
        QCOMPARE(column(inbox(), MSG_LISTCTRL_DATE::NameColumn), QStringList{"O'Brien"});
        inbox()->searchBox()->setText("'");
        // Reload keeps the search text, which is why only 2 rows show.
        inbox()->Reload();
        QCOMPARE(inbox()->list()->GetItemCount(), 2);
    }

    // Rows sit on each boundary: begin at midnight falls out, one second later is in, the end
    // day's 23:59:59 is in, and the next midnight is out, leaving ids 3 and 2 newest first.
    void dateRangeIncludesTheEndDayAndExcludesTheBeginMidnight()
    {
        const QDate begin = QDate::currentDate().addDays(-10);
        const QDate end = QDate::currentDate().addDays(-2);
        QVERIFY(dir_->store({inboxRow(1, timeText(QDateTime(begin, QTime(0, 0)))),
                             inboxRow(2, timeText(QDateTime(begin, QTime(0, 0, 1)))),
                             inboxRow(3, timeText(QDateTime(end, QTime(23, 59, 59)))),
                             inboxRow(4, timeText(QDateTime(end.addDays(1), QTime(0, 0))))},
                            kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        // The inbox's default range starts 150 days back; the outbox's starts 30 days back.
        QCOMPARE(inbox()->beginDate()->date(), QDate::currentDate().addDays(-150));
        inbox()->beginDate()->setDate(begin);  // each picker change reloads
        inbox()->endDate()->setDate(end);
        QStringList shown;
        for (int i = 0; i < inbox()->list()->GetItemCount(); ++i)
            shown << QString::number(inbox()->row(i)->message.msgId);
        QCOMPARE(shown, (QStringList{"3", "2"}));
    }

    // The default order is newest first, so A at 09:00, B at 08:00 and C at 07:00 list as A, B, C.
    void headerClicksSort()
    {
        const QString day = QDate::currentDate().toString("yyyy-MM-dd");
        QVERIFY(dir_->store({inboxRow(1, day + "T08:00:00", QStringLiteral("B")),
                             inboxRow(2, day + "T09:00:00", QStringLiteral("A")),
                             inboxRow(3, day + "T07:00:00", QStringLiteral("C"))},
                            kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        inbox()->Reload();
        QCOMPARE(column(inbox(), MSG_LISTCTRL_DATE::NameColumn), (QStringList{"A", "B", "C"}));
        inbox()->SortByColumn(MSG_LISTCTRL_DATE::TimeColumn);  // the sorted column turns round
        QCOMPARE(column(inbox(), MSG_LISTCTRL_DATE::NameColumn), (QStringList{"C", "B", "A"}));
        // Switching to a new column sorts it descending (C, B, A by name), and a second click on
        // it turns the order to ascending.
        inbox()->SortByColumn(MSG_LISTCTRL_DATE::NameColumn);  // another column sorts descending
        QCOMPARE(inbox()->sortOrder().expression, QStringLiteral("r.SendName"));
        QCOMPARE(column(inbox(), MSG_LISTCTRL_DATE::NameColumn), (QStringList{"C", "B", "A"}));
        inbox()->SortByColumn(MSG_LISTCTRL_DATE::NameColumn);
        QCOMPARE(column(inbox(), MSG_LISTCTRL_DATE::NameColumn), (QStringList{"A", "B", "C"}));
    }

    void openingAMessageShowsItAndMarksItRead()
    {
        const QString day = timeText(QDateTime(QDate::currentDate(), QTime(8, 30, 5)));
        QVERIFY(dir_->store({inboxRow(1, day, QStringLiteral("张妈妈"), "a.doc|X.doc:b.jpg|Y.jpg:"), inboxRow(2, day)},
                            kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        inbox()->Reload();
        // Both messages share one time, so their order is not fixed; the index of message 1 is
        // looked up instead of assumed.
        int withAttachments = inbox()->row(0)->message.msgId == 1 ? 0 : 1;
        QVERIFY(inbox()->row(withAttachments)->message.unread);
        CQuelm_MsgListCtrl* list = inbox()->list();
        const QRect content = list->GetSubItemRect(withAttachments, MSG_LISTCTRL_DATE::ContentColumn);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, content.center());

        CMsgContentDlg* view = inbox()->messageView();
        QVERIFY(view->isVisible());
        // The view is 250 by 350, right-aligned with the list and level with its top.
        QCOMPARE(view->geometry(), QRect(list->geometry().right() + 1 - 250, list->geometry().top(), 250, 350));
        QCOMPARE(view->senderText()->text(), QStringLiteral("张妈妈"));
        QCOMPARE(view->timeText()->text(), day.left(19).replace('T', ' '));
        // Two attachment entries in the Att string give a count of 2.
        QCOMPARE(view->countText()->text(), QStringLiteral("2个"));
        QCOMPARE(view->attachmentBox()->count(), 2);
        QVERIFY(view->addresses()[0].endsWith("/Attachments/X.doc"));
        QVERIFY(view->addresses()[1].endsWith("/Attachments/Y.jpg"));
        QVERIFY(!inbox()->row(withAttachments)->message.unread);
        // Only the opened message is marked read in the table; message 2 keeps new=1.
        QCOMPARE(dir_->value("select new as v from MsgInfo where MsgId=1"), QStringLiteral("0"));
        QCOMPARE(dir_->value("select new as v from MsgInfo where MsgId=2"), QStringLiteral("1"));
        SaveScreenshot(home_.get(), "inbox");

        // "下载" hands the selected address to the desktop
        QStringList opened;
        // A recording opener stands in for the desktop launcher, so the click only captures the
        // address; the previous opener is put back right after.
        const AttachmentOpener previous = SetAttachmentOpener([&](const QString& url) {
            opened << url;
            return true;
        });
        view->attachmentBox()->setCurrentIndex(1);
        QTest::mouseClick(view->downloadButton(), Qt::LeftButton);
        SetAttachmentOpener(previous);
        QCOMPARE(opened, QStringList{view->addresses()[1]});

        // a message without attachments shows no combo box, no "下载" and no count
        inbox()->OpenMessage(1 - withAttachments);
        QVERIFY(view->attachmentBox()->isHidden() && view->downloadButton()->isHidden() && view->countText()->isHidden());
        // The close button is found by its object name "×".
        QTest::mouseClick(view->findChild<CSkinButton*>("×"), Qt::LeftButton);
        QTRY_VERIFY(view->isHidden());
    }

    void outboxListsAMessageOnceWithAllItsReceivers()
    {
        QVERIFY(dir_->store({sentRow(QStringLiteral("1,2,3"), QStringLiteral("A;B;C"))}, kGarden));
        open();
        // Clearing the probe makes the next wait match the outbox's own failed fetch and not the
        // one already seen while opening.
        probe_->clear();
        home_->ShowOutbox();
        CSendBoxDlg* outbox = home_->outbox();
        QVERIFY(outbox->isVisible() && inbox()->isHidden());
        QVERIFY(!home_->outboxButton()->isEnabled() && home_->inboxButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(probe_->statuses().contains(kFetchFailed), 10000);
        outbox->Reload();
        // One message to three receivers shows as a single row whose names end in a semicolon:
        // "A;B;C" becomes "A;B;C;".
        QCOMPARE(column(outbox, MSG_LISTCTRL_DATE::NameColumn), QStringList{"A;B;C;"});
        QCOMPARE(outbox->beginDate()->date(), QDate::currentDate().addDays(-30));
        // the popup's request brings the inbox back, and the main window is asked to show the page
        emit inbox()->showInboxRequested();
        // The request also reaches the main window exactly once.
        QCOMPARE(probe_->showInboxCount(), 1);
        QTRY_VERIFY(inbox()->isVisible());
        QVERIFY(outbox->isHidden());
    }

    // The outbox view names the sender next to "发件人：" as the inbox does, and the view is
    // opaque over the list.
    void outboxViewShowsTheSenderOpaquely()
    {
        QVERIFY(dir_->store({sentRow(QStringLiteral("1,2"), QStringLiteral("A;B"))}, kGarden));
        open();
        home_->ShowOutbox();
        CSendBoxDlg* outbox = home_->outbox();
        QTRY_VERIFY_WITH_TIMEOUT(!outbox->fetcher()->busy(), 10000);
        outbox->Reload();
        CQuelm_MsgListCtrl* list = outbox->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->GetSubItemRect(0, MSG_LISTCTRL_DATE::ContentColumn).center());
        CMsgContentDlg* view = outbox->messageView();
        QVERIFY(view->isVisible());
        QCOMPARE(view->senderText()->text(), QStringLiteral("园长"));
        const QImage shot = outbox->grab(view->geometry()).toImage();
        // A pixel inside the view must show the view's own background color and not the list
        // beneath it.
        QCOMPARE(shot.pixelColor(4, 200), QColor(242, 252, 251));
    }

    // The main window hides the whole page for another one and shows it again when it comes back.
    void theShownBoxComesBackWithThePage()
    {
        open();
        // Both boxes are tried: each time the page is hidden and shown again, the box shown before
        // it was hidden must come back.
        for (bool outboxShown : {true, false}) {
            if (outboxShown)
                home_->ShowOutbox();
            else
                home_->ShowInbox();
            home_->hidePage();
            home_->setGeometry(0, 0, 788, 420);
            home_->show();
            CMsgListPage* shown = outboxShown ? static_cast<CMsgListPage*>(home_->outbox()) : inbox();
            CMsgListPage* other = outboxShown ? static_cast<CMsgListPage*>(inbox()) : home_->outbox();
            QVERIFY(shown->isVisible());
            // The shown box sits right of the button column, 1 pixel down, 1 pixel short of the
            // right edge and 2 short of the height: 420 becomes 418.
            QCOMPARE(shown->geometry(), QRect(CHomeComDlg::kButtonColumnWidth, 1, 788 - CHomeComDlg::kButtonColumnWidth - 1, 418));
            QVERIFY(other->isHidden());
            QCOMPARE(home_->inboxButton()->isEnabled(), outboxShown);
            QCOMPARE(home_->outboxButton()->isEnabled(), !outboxShown);
        }
    }

    void contextMenuFollowsSelectionAndChecks()
    {
        QVERIFY(dir_->store(inboxRows(2), kGarden));
        dir_->run("update MsgInfo set E1='1'");
        open();
        inbox()->Reload();
        // Gives each menu action's text with "+" when it is enabled and "-" when it is not.
        const auto states = [this] {
            QStringList out;
            std::unique_ptr<QMenu> menu = inbox()->ContextMenu();
            for (QAction* a : menu->actions())
                out << a->text() + (a->isEnabled() ? "+" : "-");
            return out;
        };
        // With no row selected or checked, only "新建" is enabled.
        QCOMPARE(states(), (QStringList{"新建+", "回复-", "转发-", "删除(已勾上)-"}));
        inbox()->ComposeFromSelection(0);
        // Replying with nothing selected raises a message box in place of a compose window.
        QCOMPARE(probe_->boxes(), QStringList{"Lumaqi-园长端\t请选择其中一个消息"});
        inbox()->list()->SetSelectionMark(0);
        inbox()->CheckAll();
        QCOMPARE(states(), (QStringList{"新建+", "回复+", "转发+", "删除(已勾上)+"}));
    }

    void popupOncePerBatchOfUnannouncedMessages()
    {
        // These rows keep their stored E1, so they count as not yet announced and raise one popup
        // for all 5.
        QVERIFY(dir_->store(inboxRows(5), kGarden));
        open();
        inbox()->Reload();
        QCOMPARE(popups().size(), 1);
        CNotifyDlg* popup = popups().first();
        QCOMPARE(popup->text(), QStringLiteral("你收件箱里有5条未读的消息"));
        QCOMPARE(popup->windowTitle(), QStringLiteral("新消息"));
        SaveScreenshot(popup, "popup");
        inbox()->Reload();  // only brings the open one forward
        QCOMPARE(popups().size(), 1);

        QTest::mouseClick(popup->viewButton(), Qt::LeftButton);
        QTRY_COMPARE(popups().size(), 0);
        QTRY_COMPARE(probe_->showInboxCount(), 1);
        // Viewing sets E1 to '1' on every row but leaves all 5 unread, so later reloads raise no
        // popup for them.
        QCOMPARE(dir_->column("select distinct E1 as v from MsgInfo"), QStringList{"1"});
        QCOMPARE(dir_->value("select count(*) as v from MsgInfo where new=1"), QStringLiteral("5"));
        QVERIFY(!inbox()->popup());
        inbox()->Reload();
        QCOMPARE(popups().size(), 0);

        // a new batch raises it again; "接收" asks for no popup for what it brings
        QVERIFY(dir_->store(inboxRows(1, 50), kGarden));
        inbox()->Reload();
        QTRY_COMPARE(popups().size(), 1);
        QCOMPARE(popups().first()->text(), QStringLiteral("你收件箱里有1条未读的消息"));
        QTest::mouseClick(popups().first()->okButton(), Qt::LeftButton);
        QTRY_COMPARE(popups().size(), 0);
        QVERIFY(dir_->store(inboxRows(1, 60), kGarden));
        // After Receive the page asks for no popup, so message 60 brings none on the next reload.
        inbox()->Receive();
        QVERIFY(!inbox()->showPopup());
        inbox()->Reload();
        QCOMPARE(popups().size(), 0);
    }
};

// Builds the test runner that starts the application and runs every private slot in turn.
QTEST_MAIN(MsgListPagesTest)
#include "test_msg_list_pages.moc"
