// Finding stored messages: the words of a query, the indexed search against a plain scan of
// config, and the index file kept up with config (stores, new receivers, deletes) and built again
// when it is missing, damaged, stale or stopped half-way.
#include "core/messaging/message_list.h"
#include "core/search/message_search.h"
#include "core/search/search_terms.h"
#include "db/schema.h"
#include "db/search/search_index.h"
#include "search_data.h"
#include "search_oracle.h"

#include <QFile>
#include <QTest>

using search::Method;
using search::Scope;

Q_DECLARE_METATYPE(Scope)

namespace {

// Every request targets the generated garden as the principal. The scope defaults to All.
search::SearchRequest request(const QString& text, Scope scope = Scope::All)
{
    return {text, scope, kGarden, kPrincipal};
}

// Returns an empty string once the damage is written. "garbage" overwrites the first 512 bytes.
// "truncated" keeps the first third, so 9000 bytes become 3000. Any other value writes 8192 bytes
// starting halfway through the file.
QString damaged(const QString& path, const QString& how)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open");
    const qint64 size = file.size();
    if (how == QLatin1String("garbage")) {
        file.seek(0);
        file.write(QByteArray(512, 'x'));
    } else if (how == QLatin1String("truncated")) {
        file.resize(size / 3);
    } else {  // pages in the middle overwritten
        file.seek(size / 2);
        file.write(QByteArray(8192, '\xA5'));
    }
    return {};
}

}  // namespace

// Most tests share dir_, with its index built once. Tests that change config make their own
// MessagingDir so dir_ stays fixed.
class SearchIndexTest : public QObject {
    Q_OBJECT

    MessagingDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(dir_.store(GeneratedMessages(700)));
        // Ids 20000..20059 belong to another garden, and no kGarden search may return them.
        QVERIFY(dir_.store(GeneratedMessages(60, 20000), kOtherGarden));
        // Every id divisible by 17 is marked deleted, for example 5015 = 17 × 295. The scan skips
        // these rows, so the indexed search must skip them too.
        dir_.run(QStringLiteral("update MsgInfo set del=1 where MsgId % 17 = 0"));
        const search::IndexOutcome built = search::PrepareSearchIndex(dir_.path());
        QVERIFY2(built.ok, qPrintable(built.error));
        QCOMPARE(built.rebuilt, search::IndexRebuild::Missing);
        // The count 760 includes the deleted rows and the other garden. So the build adds every
        // stored row, and del and garden are left to the search to filter.
        QCOMPARE(built.added, 760);
    }

    // Each row gives the raw text, the words SplitWords must return, the LIKE pattern for each
    // word, and the FTS5 MATCH expression.
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("match");
        // The ideographic space splits words just as an ASCII space does. 花生 has only two
        // characters and gets no MATCH term, while 家长会 gets one.
        QTest::newRow("two words, ideographic space") << QStringLiteral(" 花生\u3000家长会 ") << QStringList{"花生", "家长会"}
                                                      << QStringList{"%花生%", "%家长会%"} << QStringLiteral("\"家长会\"");
        // LikePattern escapes %, _ and the backslash with a backslash and wraps the result in %.
        // The MATCH term quotes the word without changing it.
        QTest::newRow("LIKE wildcards are literal") << QStringLiteral("100%_a\\b") << QStringList{"100%_a\\b"}
                                                    << QStringList{"%100\\%\\_a\\\\b%"} << QStringLiteral("\"100%_a\\b\"");
        // Inside a MATCH term, an embedded double quote is doubled. The terms are joined with AND,
        // so words like NEAR and AND stay literal text.
        QTest::newRow("FTS5 syntax is a string") << QStringLiteral("say \"hi\" NEAR(x AND:^*")
                                                 << QStringList{"say", "\"hi\"", "NEAR(x", "AND:^*"}
                                                 << QStringList{"%say%", "%\"hi\"%", "%NEAR(x%", "%AND:^*%"}
                                                 << QStringLiteral("\"say\" AND \"\"\"hi\"\"\" AND \"NEAR(x\" AND \"AND:^*\"");
        // Words shorter than three characters give no MATCH term. When no term is left, the
        // expression is empty.
        QTest::newRow("short words only") << QStringLiteral("ab 花") << QStringList{"ab", "花"}
                                          << QStringList{"%ab%", "%花%"} << QString();
        // The surrogate pair counts as one character. So two emoji make a two-character word,
        // which gets no term.
        QTest::newRow("a character outside the BMP counts once") << QStringLiteral("😀😀") << QStringList{"😀😀"}
                                                                 << QStringList{"%😀😀%"} << QString();
        QTest::newRow("blank") << QStringLiteral("  \t ") << QStringList{} << QStringList{} << QString();
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QStringList, patterns);
        QFETCH(QString, match);
        QCOMPARE(search::SplitWords(text), words);
        QStringList made;
        for (const QString& w : words)
            made << search::LikePattern(w);
        QCOMPARE(made, patterns);
        QCOMPARE(search::MatchExpression(words), match);
    }

    void matchRanges()
    {
        using R = search::TextRange;
        // Matching ignores case, and each range is {start, length} in QString units.
        QCOMPARE(search::MatchRanges(QStringLiteral("Peanut peanut PEANUT"), {QStringLiteral("peaNUT")}),
                 (QList<R>{{0, 6}, {7, 6}, {14, 6}}));
        // overlapping and touching places become one mark
        QCOMPARE(search::MatchRanges(QStringLiteral("花生过敏花生"), {QStringLiteral("花生过"), QStringLiteral("过敏"),
                                                                   QStringLiteral("花生")}),
                 (QList<R>{{0, 6}}));
        // The folding leaves É alone, so only the lower-case "école" at offset 6 is marked.
        QCOMPARE(search::MatchRanges(QStringLiteral("ÉCOLE école"), {QStringLiteral("école")}), (QList<R>{{6, 5}}));
        // A word longer than the text marks nothing.
        QVERIFY(search::MatchRanges(QStringLiteral("abc"), {QStringLiteral("abcd")}).isEmpty());
    }

    void indexedSearchFindsWhatAScanFinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<bool>("found");  // the generated messages hold matches
        QTest::newRow("Chinese, two characters") << QStringLiteral("花生") << Scope::All << true;
        QTest::newRow("Chinese, one character") << QStringLiteral("敏") << Scope::All << true;
        QTest::newRow("Chinese, three characters") << QStringLiteral("家长会") << Scope::All << true;
        QTest::newRow("Chinese, longer") << QStringLiteral("明天上午九点召开") << Scope::All << true;
        QTest::newRow("Latin, other case") << QStringLiteral("PEANUT") << Scope::All << true;
        QTest::newRow("Latin, two letters") << QStringLiteral("pE") << Scope::All << true;
        QTest::newRow("mixed") << QStringLiteral("abc幼儿园") << Scope::All << true;
        QTest::newRow("two words") << QStringLiteral("花生 家长会") << Scope::All << true;
        QTest::newRow("text and sender") << QStringLiteral("王老师 allergy") << Scope::All << true;
        QTest::newRow("receiver name") << QStringLiteral("陈老师") << Scope::Outbox << true;
        QTest::newRow("attachment name") << QStringLiteral("体检表") << Scope::All << true;
        // The stored name after '|' is never searched, so this finds nothing in either search.
        QTest::newRow("stored attachment name is not searched") << QStringLiteral("A1B2C3D4") << Scope::All << false;
        QTest::newRow("quotes") << QStringLiteral("\"hi\"") << Scope::All << true;
        QTest::newRow("a lone quote") << QStringLiteral("\"") << Scope::All << true;
        QTest::newRow("single quote") << QStringLiteral("O'Brien") << Scope::Inbox << true;
        QTest::newRow("percent") << QStringLiteral("100%") << Scope::All << true;
        QTest::newRow("percent alone") << QStringLiteral("%") << Scope::All << true;
        QTest::newRow("underscore") << QStringLiteral("h_T") << Scope::All << true;
        QTest::newRow("underscore is no wildcard") << QStringLiteral("h_Tx") << Scope::All << false;
        // If % were a wildcard, this would match "Math_Test". Taken literally, it matches nothing.
        QTest::newRow("percent is no wildcard") << QStringLiteral("Ma%Test") << Scope::All << false;
        QTest::newRow("underscore in a name") << QStringLiteral("张_爸") << Scope::Inbox << true;
        QTest::newRow("FTS5 syntax") << QStringLiteral("NEAR(park) AND:^*") << Scope::All << true;
        QTest::newRow("FTS5 operator word") << QStringLiteral("AND") << Scope::All << true;
        QTest::newRow("star and caret") << QStringLiteral("^* (x)") << Scope::All << true;
        QTest::newRow("inbox only") << QStringLiteral("小红花") << Scope::Inbox << true;
        QTest::newRow("outbox only") << QStringLiteral("小红花") << Scope::Outbox << true;
        QTest::newRow("nothing") << QStringLiteral("紫罗兰") << Scope::All << false;
        QTest::newRow("one word of two missing") << QStringLiteral("花生 紫罗兰") << Scope::All << false;
    }
    void indexedSearchFindsWhatAScanFinds()
    {
        QFETCH(QString, text);
        QFETCH(Scope, scope);
        QFETCH(bool, found);
        const search::SearchPage first = search::FindMessages(dir_.path(), request(text, scope), 1);
        QVERIFY2(first.ok, qPrintable(first.error));
        const QList<qlonglong> expected = ScanConfig(dir_.path(), request(text, scope));
        // found makes sure the data really holds a match, so the test cannot pass by comparing two
        // empty lists.
        QCOMPARE(expected.isEmpty(), !found);
        // count on page 1 is the total over all pages, not the 25 rows shown.
        QCOMPARE(first.count, expected.size());
        QCOMPARE(AllPages(dir_.path(), request(text, scope)), expected);
        // The scanning method must give the same ids as the index, page by page.
        QCOMPARE(AllPages(dir_.path(), request(text, scope), Method::Scan), expected);
    }

    void pagesShowRowsAsTheListsDo()
    {
        // Page 999 is clamped to the last page, so both numbers in the page text are the same.
        const search::SearchPage last = search::FindMessages(dir_.path(), request(QStringLiteral("家长")), 999);
        QVERIFY(last.ok);
        QVERIFY(last.pageCount > 1);
        QCOMPARE(last.page, last.pageCount);  // clamped
        QCOMPARE(last.pageText(), QStringLiteral("第%1页/总%1页").arg(last.pageCount));
        const search::SearchPage first = search::FindMessages(dir_.path(), request(QStringLiteral("家长")), 1);
        QCOMPARE(first.rows.size(), 25);
        bool sawInbox = false, sawOutbox = false;
        for (const search::SearchHit& hit : first.rows) {
            // Generated messages are stored unread.
            QVERIFY(hit.row.unread);
            if (hit.box == messaging::MailBox::Inbox) {
                sawInbox = true;
                // An inbox hit carries only the principal as receiver id, even though two ids were
                // stored. Its name column shows the sender.
                QCOMPARE(hit.row.rvIds, QString::number(kPrincipal));
                QCOMPARE(hit.nameColumn(), hit.row.sendName);
            } else {
                sawOutbox = true;
                QCOMPARE(hit.row.sendId, kPrincipal);
                QCOMPARE(hit.row.rvNames.count(QLatin1Char(';')), 2);  // both receivers, each followed by ";"
                QCOMPARE(hit.nameColumn(), hit.row.rvNames);
            }
        }
        QVERIFY(sawInbox && sawOutbox);
        // A blank text returns no rows, not every message.
        QVERIFY(search::FindMessages(dir_.path(), request(QStringLiteral("   ")), 1).rows.isEmpty());
    }

    void indexFollowsStoresAndDeletes()
    {
        MessagingDir dir;
        QVERIFY(dir.store(GeneratedMessages(30)));
        QVERIFY(search::PrepareSearchIndex(dir.path()).ok);
        const auto find = [&dir](const QString& text) { return AllPages(dir.path(), request(text)); };

        ReplyRow added = GeneratedMessages(1, 70000).first();
        added.MsgInfo = QStringLiteral("紫罗兰花园开放日");
        added.RvId = QStringLiteral("1");
        added.RvName = QStringLiteral("园长");
        QVERIFY(dir.store({added}));
        QVERIFY(find(QStringLiteral("紫罗兰")).isEmpty());  // not caught up yet
        // Only CatchUpSearchIndex brings the stored message into the index. Once it has run, 70000
        // is the only hit.
        QVERIFY(search::CatchUpSearchIndex(dir.path()));
        QCOMPARE(find(QStringLiteral("紫罗兰")), QList<qlonglong>{70000});

        // fetched again with a receiver it did not have
        added.RvId = QStringLiteral("1,3999");
        added.RvName = QStringLiteral("园长;新来的周老师");
        QVERIFY(dir.store({added}));
        QVERIFY(search::CatchUpSearchIndex(dir.path()));
        // One word comes from the new receiver name and one from the text. This shows the
        // message's entry was refreshed, not kept with its first receivers.
        QCOMPARE(find(QStringLiteral("周老师 开放日")), QList<qlonglong>{70000});

        // Deleting through the message list removes the hit at once, with no catch-up call.
        QVERIFY(messaging::DeleteMessages(dir.path(), messaging::MailBox::Inbox, {70000}));
        QVERIFY(find(QStringLiteral("紫罗兰")).isEmpty());
        // The rest of the index still agrees with config after the delete.
        QCOMPARE(find(QStringLiteral("家长")), ScanConfig(dir.path(), request(QStringLiteral("家长"))));
    }

    void noIndexBeforeFirstUse()
    {
        MessagingDir dir;
        QVERIFY(dir.store(GeneratedMessages(10)));
        // Catching up a directory that has no index creates none, so the index appears only on
        // first use.
        QVERIFY(search::CatchUpSearchIndex(dir.path()));
        QVERIFY(!QFile::exists(search::SearchIndexPath(dir.path())));
        // With no index file, FindMessages reports needsIndex and does not search.
        QVERIFY(search::FindMessages(dir.path(), request(QStringLiteral("家长")), 1).needsIndex);
        search::IndexOutcome prepared;
        // PrepareAndFind builds the index first and reports that build through the outcome
        // pointer.
        const search::SearchPage found = search::PrepareAndFind(dir.path(), request(QStringLiteral("家长")), 1, {}, &prepared);
        QVERIFY(found.ok);
        QCOMPARE(prepared.rebuilt, search::IndexRebuild::Missing);
        QCOMPARE(AllPages(dir.path(), request(QStringLiteral("家长"))), ScanConfig(dir.path(), request(QStringLiteral("家长"))));
    }

    void damagedIndexIsBuiltAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("not a database") << QStringLiteral("garbage");
        QTest::newRow("cut short") << QStringLiteral("truncated");
        QTest::newRow("pages overwritten") << QStringLiteral("middle");
    }
    void damagedIndexIsBuiltAgain()
    {
        QFETCH(QString, how);
        MessagingDir dir;
        QVERIFY(dir.store(GeneratedMessages(1500)));
        QVERIFY(search::PrepareSearchIndex(dir.path()).ok);
        QCOMPARE(damaged(search::SearchIndexPath(dir.path()), how), QString());
        // a store meanwhile must not fail on it
        QVERIFY(dir.store(GeneratedMessages(5, 80000)));
        // Its result is not checked. Only the searches that follow must agree with config.
        search::CatchUpSearchIndex(dir.path());

        search::IndexOutcome prepared;
        const search::SearchPage found = search::PrepareAndFind(dir.path(), request(QStringLiteral("花生")), 1, {}, &prepared);
        QVERIFY2(found.ok, qPrintable(found.error));
        // Either rebuild reason is accepted, as long as every search below equals the scan.
        QVERIFY(prepared.rebuilt == search::IndexRebuild::Damaged || prepared.rebuilt == search::IndexRebuild::Missing);
        for (const QString& text : {QStringLiteral("花生"), QStringLiteral("peanut allergy"), QStringLiteral("100%")})
            QCOMPARE(AllPages(dir.path(), request(text)), ScanConfig(dir.path(), request(text)));
    }

    void indexOfAnotherConfigIsBuiltAgain()
    {
        MessagingDir dir;
        QVERIFY(dir.store(GeneratedMessages(200)));
        QVERIFY(search::PrepareSearchIndex(dir.path()).ok);
        // config restored from an older copy, then other messages fetched into it
        QVERIFY(QFile::remove(dir.path() + QStringLiteral("config")));
        // A fresh empty config then gets ids 40000..40299, while the index still holds 5000..5199.
        // So the next prepare must see the index as stale and rebuild it.
        QVERIFY(CreateDatabase(dir.path()));
        QVERIFY(dir.store(GeneratedMessages(300, 40000)));
        const search::IndexOutcome prepared = search::PrepareSearchIndex(dir.path());
        QVERIFY(prepared.ok);
        QCOMPARE(prepared.rebuilt, search::IndexRebuild::Outdated);
        const QList<qlonglong> found = AllPages(dir.path(), request(QStringLiteral("家长")));
        QCOMPARE(found, ScanConfig(dir.path(), request(QStringLiteral("家长"))));
        // Equal times put the larger id first, so an old id 5000..5199 left in the results would
        // sort after its twin. A last hit of 40000 or more rules that out.
        QVERIFY(!found.isEmpty() && found.last() >= 40000);
    }

    void stoppedBuildGoesOnLater()
    {
        MessagingDir dir;
        QVERIFY(dir.store(GeneratedMessages(5000)));
        qint64 lastTotal = 0;
        // The build reports progress as (done, total) and keeps going while the callback returns
        // true.
        const search::IndexOutcome stopped =
            search::PrepareSearchIndex(dir.path(), [&lastTotal](qint64 done, qint64 total) {
                lastTotal = total;
                return done == 0;  // stop after the first step
            });
        QVERIFY(stopped.stopped);
        QVERIFY(!stopped.ok);
        // total is the number of stored messages, 5000.
        QCOMPARE(lastTotal, 5000);
        // Rows added before the stop stay in the index file.
        QVERIFY(stopped.added > 0 && stopped.added < 5000);
        const search::IndexOutcome resumed = search::PrepareSearchIndex(dir.path());
        QVERIFY(resumed.ok);
        QCOMPARE(resumed.rebuilt, search::IndexRebuild::None);
        // The next prepare keeps the rows already added and adds only the rest, 5000 − added, with
        // no rebuild.
        QCOMPARE(resumed.added, 5000 - stopped.added);
        QCOMPARE(AllPages(dir.path(), request(QStringLiteral("小红花"))), ScanConfig(dir.path(), request(QStringLiteral("小红花"))));
    }
};

QTEST_GUILESS_MAIN(SearchIndexTest)
#include "test_search_index.moc"
