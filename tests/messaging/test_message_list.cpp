// The inbox and outbox queries: pages, search, date bounds, sorting, delete, read and announced marks.
#include "core/messaging/compose_source.h"
#include "core/messaging/fetch_window.h"
#include "core/messaging/history_queries.h"
#include "core/messaging/message_list.h"
#include "core/messaging/new_message_popup.h"
#include "core/messaging/paging.h"
#include "messaging_fixture.h"

#include <QFile>
#include <QTest>
#include <iterator>

using namespace messaging;

namespace {

constexpr int kGarden = 7;
constexpr int kPrincipal = 1;

// Message id, sent at the given time by sender (id 900 unless the principal) to receivers.
ReplyRow message(int id, const QString& time, const QString& sender = QStringLiteral("王老师"),
                 const QString& rvIds = QStringLiteral("1"), const QString& rvNames = QStringLiteral("园长"))
{
    // The row carries the id, time, body text, sender name and receivers; the body text is always
    // 内容 followed by the id, which the outbox test compares against. Receivers are given as ids
    // separated by ',' and names separated by ';'.
    ReplyRow r;
    r.MsgId = QString::number(id);
    r.InTime = time;
    r.MsgInfo = QStringLiteral("内容%1").arg(id);
    r.SendName = sender;
    r.RvId = rvIds;
    r.RvName = rvNames;
    return r;
}

// The rows get consecutive ids from firstId, all dated 2024-05-10 with minute i % 60, so 26 rows
// run from 08:00 to 08:25. Past 60 rows the times repeat, and ordering by time alone would then
// tie.
QList<ReplyRow> messagesOnMay(int count, int firstId = 1)
{
    QList<ReplyRow> rows;
    for (int i = 0; i < count; ++i)
        rows << message(firstId + i, QStringLiteral("2024-05-10 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
    return rows;
}

// The user id is 1 for the inbox, as the receiver of the default message(), and 900 for the
// outbox, as its sender. The dates cover all of May 2024, so messagesOnMay rows always fall inside
// them.
ListFilter filter(MailBox box = MailBox::Inbox, const QString& search = {})
{
    ListFilter f;
    f.box = box;
    f.gardenId = kGarden;
    f.userId = box == MailBox::Inbox ? kPrincipal : 900;
    f.search = search;
    f.beginDate = QDate(2024, 5, 1);
    f.endDate = QDate(2024, 5, 31);
    return f;
}

// The ids are kept in page order, so each comparison checks the order as well as which messages
// are present.
QList<qlonglong> ids(const ListPage& page)
{
    QList<qlonglong> out;
    for (const MessageRow& r : page.rows)
        out << r.msgId;
    return out;
}

}  // namespace

class MessageListTest : public QObject {
    Q_OBJECT

private slots:
    // Pages hold 25 rows. For 26 messages there are 2 pages and the second holds 1 row. Page 9 is
    // clamped to the last page, 2, and page -3 to the first. With no messages the page shown is 0
    // of 0 and both buttons are off.
    void pagesOf25_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("none") << 0 << 1 << 0 << 0 << 0 << false << false;
        QTest::newRow("25") << 25 << 1 << 1 << 1 << 25 << false << false;
        QTest::newRow("26, first page") << 26 << 1 << 1 << 2 << 25 << false << true;
        QTest::newRow("26, second page") << 26 << 2 << 2 << 2 << 1 << true << false;
        QTest::newRow("26, beyond") << 26 << 9 << 2 << 2 << 1 << true << false;
        QTest::newRow("26, below") << 26 << -3 << 1 << 2 << 25 << false << true;
    }
    void pagesOf25()
    {
        QFETCH(int, messages);
        QFETCH(int, page);
        QFETCH(int, shownPage);
        QFETCH(int, pages);
        QFETCH(int, rows);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        MessagingDir dir;
        QVERIFY(dir.store(messagesOnMay(messages)));
        // Each default message goes from 900 to receiver 1, so the same count appears in user 1's
        // inbox and in user 900's outbox.
        for (MailBox box : {MailBox::Inbox, MailBox::Outbox}) {
            const ListPage loaded = LoadListPage(dir.path(), filter(box), page);
            QVERIFY(loaded.ok);
            QCOMPARE(loaded.count, messages);
            QCOMPARE(loaded.page, shownPage);
            QCOMPARE(loaded.pageCount, pages);
            QCOMPARE(loaded.rows.size(), rows);
            QCOMPARE(loaded.pageText(), QStringLiteral("第%1页/总%2页").arg(shownPage).arg(pages));
            QCOMPARE(loaded.previousEnabled(), previous);
            QCOMPARE(loaded.nextEnabled(), next);
        }
    }

    // PreviousPage stops at 1. NextPage leaves 0, which stands for no pages, unchanged. TypedPage
    // keeps only the digits, gives 0 when there are none, and caps an overflowing number at the
    // int maximum. PageCount shows that 20 rows fill one history page and 21 need two.
    void pagingButtonsAndTypedPages()
    {
        QCOMPARE(PreviousPage(1), 1);
        QCOMPARE(PreviousPage(3), 2);
        QCOMPARE(NextPage(0), 0);
        QCOMPARE(NextPage(2), 3);
        QCOMPARE(TypedPage("12"), 12);
        QCOMPARE(TypedPage(" 3页"), 3);
        QCOMPARE(TypedPage("abc"), 0);
        QCOMPARE(TypedPage("99999999999"), 2147483647);
        QCOMPARE(PageCount(20, kHistoryPageSize), 1);
        QCOMPARE(PageCount(21, kHistoryPageSize), 2);
        QCOMPARE(HistoryPageText(0, 0), QStringLiteral("0/0"));
    }

    // The search matches the sender name, and the results come newest first. A lone quote matches
    // O'Brien and d'Artagnan, giving 3 then 1. Statement-like text matches nothing, so the search
    // is used only as text to match. An empty search lists all three messages.
    void searchFindsNamesWithQuotes_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qlonglong>>("found");
        QTest::newRow("quote") << "O'B" << QList<qlonglong>{1};
        QTest::newRow("lone quote") << "'" << QList<qlonglong>{3, 1};
        QTest::newRow("Chinese part") << "老师" << QList<qlonglong>{2};
        QTest::newRow("statement text") << "' or '1'='1" << QList<qlonglong>{};
        QTest::newRow("empty") << "" << QList<qlonglong>{3, 2, 1};
    }
    void searchFindsNamesWithQuotes()
    {
        QFETCH(QString, search);
        QFETCH(QList<qlonglong>, found);
        MessagingDir dir;
        QVERIFY(dir.store({message(1, "2024-05-02 08:00:00", "O'Brien"), message(2, "2024-05-03 08:00:00", "王老师"),
                           message(3, "2024-05-04 08:00:00", "d'Artagnan")}));
        const ListPage inbox = LoadListPage(dir.path(), filter(MailBox::Inbox, search), 1);
        QVERIFY(inbox.ok);
        QCOMPARE(ids(inbox), found);
        QCOMPARE(inbox.count, found.size());
    }

    // The begin date excludes its own midnight: 00:00:00 on May 1 is out, while 00:00:01 is in.
    // The end date includes its whole day up to 23:59:59, and the next midnight is out. Message 5,
    // from April, is outside the range.
    void endDayIsWholeAndBeginMidnightIsOut()
    {
        MessagingDir dir;
        QVERIFY(dir.store({message(1, "2024-05-01 00:00:00"), message(2, "2024-05-01 00:00:01"),
                           message(3, "2024-05-03 23:59:59"), message(4, "2024-05-04 00:00:00"),
                           message(5, "2024-04-30 12:00:00")}));
        ListFilter f = filter();
        f.beginDate = QDate(2024, 5, 1);
        f.endDate = QDate(2024, 5, 3);
        QCOMPARE(ids(LoadListPage(dir.path(), f, 1)), (QList<qlonglong>{3, 2}));
        // The default inbox begin is 150 days before the given day (May 31 to Jan 2). The outbox
        // begin is 30 days before it (May 31 to May 1).
        QCOMPARE(DefaultBeginDate(MailBox::Inbox, QDate(2024, 5, 31)), QDate(2024, 1, 2));
        QCOMPARE(DefaultBeginDate(MailBox::Outbox, QDate(2024, 5, 31)), QDate(2024, 5, 1));
    }

    void sortingByColumn()
    {
        MessagingDir dir;
        // The senders Cao, Bai and An are chosen so that name order reverses time order. Message 2
        // alone has an attachment, so sorting on att brings it first.
        ReplyRow withAttachment = message(2, "2024-05-03 08:00:00", "Bai");
        withAttachment.Att = "a.doc|X.doc:";
        QVERIFY(dir.store({message(1, "2024-05-02 08:00:00", "Cao"), withAttachment, message(3, "2024-05-04 08:00:00", "An")}));
        SortOrder sort;
        QCOMPARE(sort.expression, QStringLiteral("intime"));
        QVERIFY(!sort.ascending);
        ListFilter f = filter();
        QCOMPARE(ids(LoadListPage(dir.path(), f, 1)), (QList<qlonglong>{3, 2, 1}));
        // Column 4 is already the sorted column here, so this click only turns the direction to
        // ascending.
        f.sort.click(MailBox::Inbox, 4);
        QVERIFY(f.sort.ascending);
        QCOMPARE(ids(LoadListPage(dir.path(), f, 1)), (QList<qlonglong>{1, 2, 3}));
        f.sort.click(MailBox::Inbox, 1);
        QCOMPARE(f.sort.expression, QStringLiteral("att"));
        QCOMPARE(ids(LoadListPage(dir.path(), f, 1)).first(), 2);
        f.sort.click(MailBox::Inbox, 2);
        QCOMPARE(f.sort.expression, QStringLiteral("r.SendName"));
        // A second click on the same column flips the direction. Names in the order An, Bai, Cao
        // give the ids 3, 2, 1.
        f.sort.click(MailBox::Inbox, 2);
        QCOMPARE(ids(LoadListPage(dir.path(), f, 1)), (QList<qlonglong>{3, 2, 1}));
        // The same column index maps to the sender name in the inbox and to the receiver name in
        // the outbox.
        QCOMPARE(SortExpression(MailBox::Outbox, 2), QStringLiteral("r.RvName"));
        QCOMPARE(SortExpression(MailBox::Inbox, 0), QStringLiteral("new"));
        QCOMPARE(SortExpression(MailBox::Inbox, 3), QStringLiteral("msginfo"));
        // an expression from elsewhere never reaches the statement
        f.sort.expression = QStringLiteral("(select 1) ; drop table MsgInfo");
        QCOMPARE(ids(LoadListPage(dir.path(), f, 1)), (QList<qlonglong>{3, 2, 1}));
    }

    void deletingTheLastPageClampsToTheNewLast()
    {
        MessagingDir dir;
        QVERIFY(dir.store(messagesOnMay(26)));
        ListFilter f = filter();
        // With ascending order, page 2 of 26 messages holds only id 26, the newest.
        f.sort.ascending = true;
        const ListPage last = LoadListPage(dir.path(), f, 2);
        QCOMPARE(ids(last), QList<qlonglong>{26});
        QVERIFY(DeleteMessages(dir.path(), MailBox::Inbox, ids(last)));
        // Page 2 no longer exists after the delete, so the request is clamped to page 1 of 1,
        // which holds the remaining 25 rows.
        const ListPage reloaded = LoadListPage(dir.path(), f, 2);
        QCOMPARE(reloaded.page, 1);
        QCOMPARE(reloaded.pageCount, 1);
        QCOMPARE(reloaded.rows.size(), 25);

        // several at once, from both pages' statement forms; never removed from the table
        QVERIFY(DeleteMessages(dir.path(), MailBox::Inbox, {1, 2, 3}));
        QVERIFY(DeleteMessages(dir.path(), MailBox::Outbox, {4, 5}));
        // The counts show one deletion shared by both boxes. The inbox has 26 − 1 − 3 − 2 = 20,
        // and the outbox has the same. The count of MsgInfo rows still being 26 shows that
        // deleting only marks rows.
        QCOMPARE(LoadListPage(dir.path(), f, 1).count, 20);
        QCOMPARE(LoadListPage(dir.path(), filter(MailBox::Outbox), 1).count, 20);
        QCOMPARE(dir.value("select count(*) as v from MsgInfo"), QStringLiteral("26"));
    }

    void outboxListsAMessageOnceWithEveryReceiver()
    {
        MessagingDir dir;
        // Message 1 has three receivers, stored as separate relation rows that the outbox joins
        // back into one list row.
        QVERIFY(dir.store({message(1, "2024-05-02 08:00:00", "园长", "11,12,31", "小明;小红;李老师"),
                           message(2, "2024-05-03 08:00:00", "园长", "13", "小刚")}));
        // fetched again: still listed once, receivers not repeated
        QVERIFY(dir.store({message(1, "2024-05-02 08:00:00", "园长", "11,12,31", "小明;小红;李老师")}));
        const ListPage outbox = LoadListPage(dir.path(), filter(MailBox::Outbox), 1);
        QCOMPARE(ids(outbox), (QList<qlonglong>{2, 1}));
        const MessageRow& row = outbox.rows[1];
        // Receiver names and ids come back joined by ';' with a trailing ';'. The ids were given
        // separated by ',' but are returned with ';'.
        QCOMPARE(row.nameColumn(MailBox::Outbox), QStringLiteral("小明;小红;李老师;"));
        QCOMPARE(row.rvIds, QStringLiteral("11;12;31;"));
        QCOMPARE(row.text, QStringLiteral("内容1"));
        QCOMPARE(outbox.count, 2);
        // An outbox search matches receiver names, and 小红 is only among message 1's receivers.
        QCOMPARE(ids(LoadListPage(dir.path(), filter(MailBox::Outbox, "小红"), 1)), QList<qlonglong>{1});
    }

    void inboxShowsOnlyThePrincipalsMessagesOfTheGarden()
    {
        MessagingDir dir;
        // Message 1 includes receiver 1 among others and is shown. Message 2 goes only to receiver
        // 2 and is not. Message 3 is in another garden and is left out even though it goes to
        // receiver 1.
        QVERIFY(dir.store({message(1, "2024-05-02 08:00:00", "甲", "1,2", "园长;别人"), message(2, "2024-05-02 09:00:00", "乙", "2", "别人")}));
        QVERIFY(dir.store({message(3, "2024-05-02 10:00:00")}, kGarden + 1));
        const ListPage inbox = LoadListPage(dir.path(), filter(), 1);
        QCOMPARE(ids(inbox), QList<qlonglong>{1});
        const MessageRow& row = inbox.rows.first();
        QCOMPARE(row.nameColumn(MailBox::Inbox), QStringLiteral("甲"));
        QCOMPARE(row.sendId, 900);
        // Stored times carry a 'T' in place of the space between date and time.
        QCOMPARE(row.intime, QStringLiteral("2024-05-02T08:00:00"));
        QCOMPARE(row.httpHost, QStringLiteral("files.example"));
        // A newly stored message counts as unread, and with no Att it has no attachments.
        QVERIFY(row.unread);
        QVERIFY(!row.hasAttachments());
    }

    void readAndAnnouncedMarksAreIndependent()
    {
        MessagingDir dir;
        QVERIFY(dir.store(messagesOnMay(5)));
        // The last argument asks for the unannounced count, which comes back as a string. Without
        // it the count is left empty.
        ListPage inbox = LoadListPage(dir.path(), filter(), 1, true);
        QCOMPARE(inbox.unannounced, QStringLiteral("5"));
        QVERIFY(ShouldAnnounce(inbox.unannounced));
        QCOMPARE(NewMessagePopupText(inbox.unannounced), QStringLiteral("你收件箱里有5条未读的消息"));
        QVERIFY(LoadListPage(dir.path(), filter(), 1, false).unannounced.isEmpty());

        QVERIFY(MarkMessageRead(dir.path(), 2));
        // Reading message 2 lowers the unannounced count from 5 to 4, so a read message is no
        // longer counted.
        QCOMPARE(LoadListPage(dir.path(), filter(), 1, true).unannounced, QStringLiteral("4"));
        QVERIFY(MarkAllAnnounced(dir.path()));
        inbox = LoadListPage(dir.path(), filter(), 1, true);
        // Announcing all brings the count to 0 but leaves all 4 messages unread, so the two marks
        // are kept apart.
        QCOMPARE(inbox.unannounced, QStringLiteral("0"));
        QVERIFY(!ShouldAnnounce(inbox.unannounced));
        int unread = 0;
        for (const MessageRow& r : inbox.rows)
            unread += r.unread;
        QCOMPARE(unread, 4);

        // a new message raises the popup again
        QVERIFY(dir.store({message(50, "2024-05-20 10:00:00")}));
        QCOMPARE(LoadListPage(dir.path(), filter(), 1, true).unannounced, QStringLiteral("1"));
    }

    void searchNamesComeFromChildrenAndTeachers()
    {
        MessagingDir dir;
        // One child and one teacher are inserted in garden 7.
        dir.run("insert into BabyInfo (BabyId, ClassId, GardenId, BabyName) values (5, 1, 7, '小明')");
        dir.run("insert into TeacherInfo (TeacherId, ClassId, GardenId, Name) values (6, 1, 7, '李老师')");
        const QList<PersonName> names = LoadSearchNames(dir.path());
        // Children's names come before teachers' names, and each name keeps its own id; 6 is the
        // teacher's.
        QCOMPARE(SearchNameList(names), (QStringList{"小明", "李老师"}));
        QCOMPARE(names[1].id, 6);
    }

    void aBrokenDatabaseGivesAnEmptyFailedPage()
    {
        MessagingDir dir;
        // Without the relation table the list query fails. The page reports ok as false and holds
        // no rows.
        dir.run("drop table MsgRelation");
        const ListPage page = LoadListPage(dir.path(), filter(), 1);
        QVERIFY(!page.ok);
        QVERIFY(page.rows.isEmpty());
    }

    // Each reading or marking operation on a damaged database fails as before and leaves the
    // database's reason in error.log.
    void databaseFailuresAreLogged_data()
    {
        QTest::addColumn<int>("operation");
        // The position of each name is the operation number that the switch below dispatches on,
        // so the order must match the cases. The last name, at index 6, goes to the default case.
        const char* names[] = {"list page", "delete", "mark read", "mark announced", "history page", "fetch window",
                               "reply source"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void databaseFailuresAreLogged()
    {
        QFETCH(int, operation);
        MessagingDir dir;
        // Both tables are dropped so that every operation, whichever table it reads, meets a
        // missing table.
        dir.run("drop table MsgRelation");
        dir.run("drop table MsgInfo");
        const QString path = dir.path();
        switch (operation) {
        case 0: QVERIFY(!LoadListPage(path, filter(), 1).ok); break;
        case 1: QVERIFY(!DeleteMessages(path, MailBox::Inbox, {1})); break;
        case 2: QVERIFY(!MarkMessageRead(path, 1)); break;
        case 3: QVERIFY(!MarkAllAnnounced(path)); break;
        case 4: QVERIFY(!LoadHistoryPage(path, kGarden, 1, PickerBounds(QDate(2024, 1, 1), QDate(2024, 2, 1)), 1).ok); break;
        // A failed window query still yields a non-empty start, so the check for this case is on
        // the log.
        case 5: QVERIFY(!ComputeFetchWindow(path, kGarden, MailBox::Inbox, QDateTime::currentDateTime()).start.isEmpty()); break;
        default: QVERIFY(!LoadReplySource(path, 1).found); break;
        }
        QFile log(path + QStringLiteral("error.log"));
        QVERIFY2(log.open(QIODevice::ReadOnly), "nothing was logged");
        const QByteArray bytes = log.readAll();
        // The log is read as UTF-16, two bytes per unit, and must hold the database's "no such
        // table" text; otherwise the failure message shows what was logged.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QVERIFY2(text.contains(QStringLiteral("no such table")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(MessageListTest)
#include "test_message_list.moc"
