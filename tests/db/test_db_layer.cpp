// The SQLite access layer: error codes and texts, column access, statement ownership, the
// schema-change re-run, bound values, prepared statements and transactions.
#include "db/db_connection.h"
#include "db/db_transaction.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using DbAction = std::function<void(CDbConnection&)>;
// Registering the function type lets each data row carry the action the failures test runs.
Q_DECLARE_METATYPE(DbAction)

class TestDbLayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Fresh database path for the current test function; set by init.
    QString m_file;

    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init();

    void codeNames_data();
    void codeNames();
    void failures_data();
    void failures();

    void nullColumnsReadAsDefaults();
    void rowsAreWalkedInOrder();
    void queryAssignmentHandsOverTheStatement();
    void schemaChangeRunsTheStatementAgain_data();
    void schemaChangeRunsTheStatementAgain();
    void boundValuesAreStoredAsGiven_data();
    void boundValuesAreStoredAsGiven();
    void boundTypesAndBlobs();
    void preparedStatementIsReused();
    void transactionCommitsOrRollsBack();
    void newFileIsUtf16();
    void busyTimeoutDefaultsToOneMinute();
};

// Runs before every test function. It builds a new file named by the current milliseconds and
// removes any leftover of that name first. Every test therefore starts from exactly two rows: id 1
// with GardenId 7 and name 'one', and id 2 with every other column NULL.
void TestDbLayer::init()
{
    QVERIFY(m_dir.isValid());
    m_file = file(QStringLiteral("t%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
    QFile::remove(m_file);
    CDbConnection c;
    c.open(m_file);
    c.runStatement(QStringLiteral("create table t (id integer primary key, GardenId integer, name varchar, data blob)"));
    c.runStatement(QStringLiteral("insert into t values (1, 7, 'one', NULL)"));
    c.runStatement(QStringLiteral("insert into t values (2, NULL, NULL, NULL)"));
}

void TestDbLayer::codeNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // Indexed by code, so names[code] holds the SQLite name of primary codes 0 through 25; each
    // row expects "NAME[code]: message".
    const char* names[] = {"SQLITE_OK", "SQLITE_ERROR", "SQLITE_INTERNAL", "SQLITE_PERM", "SQLITE_ABORT",
                           "SQLITE_BUSY", "SQLITE_LOCKED", "SQLITE_NOMEM", "SQLITE_READONLY", "SQLITE_INTERRUPT",
                           "SQLITE_IOERR", "SQLITE_CORRUPT", "SQLITE_NOTFOUND", "SQLITE_FULL", "SQLITE_CANTOPEN",
                           "SQLITE_PROTOCOL", "SQLITE_EMPTY", "SQLITE_SCHEMA", "SQLITE_TOOBIG",
                           "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE", "SQLITE_NOLFS", "SQLITE_AUTH",
                           "SQLITE_FORMAT", "SQLITE_RANGE"};
    for (int code = 0; code <= 25; ++code)
        QTest::newRow(names[code]) << code << QStringLiteral("text") << QStringLiteral("%1[%2]: text").arg(names[code]).arg(code);
    // Besides 0 to 25, only 100, 101 and the layer's own 1000 have names; 26, 99 and -1 all fall
    // back to UNKNOWN_ERROR.
    QTest::newRow("row") << 100 << "r" << "SQLITE_ROW[100]: r";
    QTest::newRow("done") << 101 << "d" << "SQLITE_DONE[101]: d";
    QTest::newRow("layer") << 1000 << "Database not open" << "DBLAYER_ERROR[1000]: Database not open";
    QTest::newRow("not a database") << 26 << "x" << "UNKNOWN_ERROR[26]: x";
    QTest::newRow("between") << 99 << "x" << "UNKNOWN_ERROR[99]: x";
    QTest::newRow("negative") << -1 << "x" << "UNKNOWN_ERROR[-1]: x";
    // A null message still yields the name, the code and ": " with nothing after.
    QTest::newRow("null message") << 1 << QString() << "SQLITE_ERROR[1]: ";
    // Format-like sequences survive untouched, so the message is not treated as a format string.
    QTest::newRow("percent kept") << 1 << "100%s %1 %d" << "SQLITE_ERROR[1]: 100%s %1 %d";
}

void TestDbLayer::codeNames()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    const CDbException e(code, message);
    QCOMPARE(e.errorCode(), code);
    QCOMPARE(e.errorMessage(), expected);
    // A copy must carry the same formatted message.
    const CDbException copy = e;
    QCOMPARE(copy.errorMessage(), expected);
}

// Each row holds an action that must throw CDbException with exactly the given code and full
// message text.
void TestDbLayer::failures_data()
{
    QTest::addColumn<DbAction>("action");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const auto sql = [](const char* text) { return QString::fromUtf8(text); };
    const QString notOpen = QStringLiteral("DBLAYER_ERROR[1000]: Database not open");
    // On a closed connection the layer reports its own code 1000 before SQLite is reached.
    QTest::newRow("statement when closed")
        << DbAction([=](CDbConnection& c) { c.close(); c.runStatement(sql("delete from t")); }) << 1000 << notOpen;
    QTest::newRow("query when closed")
        << DbAction([=](CDbConnection& c) { c.close(); c.runQuery(sql("select * from t")); }) << 1000 << notOpen;
    QTest::newRow("prepare when closed")
        << DbAction([=](CDbConnection& c) { c.close(); c.prepareStatement(sql("select * from t")); }) << 1000 << notOpen;

    const QString noStatement = QStringLiteral("DBLAYER_ERROR[1000]: Null Virtual Machine pointer");
    // Runs a query, finalizes it so it has no statement, then applies the given accessor. Every
    // accessor must raise the "Null Virtual Machine pointer" error.
    const auto afterFinalize = [=](std::function<void(CDbQuery&)> use) {
        return DbAction([=](CDbConnection& c) {
            CDbQuery q = c.runQuery(sql("select * from t"));
            q.finalize();
            use(q);
        });
    };
    QTest::newRow("advance after finalize") << afterFinalize([](CDbQuery& q) { q.advance(); }) << 1000 << noStatement;
    QTest::newRow("text after finalize")
        << afterFinalize([](CDbQuery& q) { q.textColumn(QStringLiteral("name")); }) << 1000 << noStatement;
    QTest::newRow("int after finalize")
        << afterFinalize([](CDbQuery& q) { q.intColumn(QStringLiteral("id")); }) << 1000 << noStatement;
    QTest::newRow("index after finalize")
        << afterFinalize([](CDbQuery& q) { q.columnIndex(QStringLiteral("id")); }) << 1000 << noStatement;
    QTest::newRow("type after finalize") << afterFinalize([](CDbQuery& q) { q.columnType(0); }) << 1000 << noStatement;
    QTest::newRow("blob after finalize") << afterFinalize([](CDbQuery& q) { q.blobColumn(0); }) << 1000 << noStatement;
    // A default-constructed query has no statement either, and fails the same way.
    QTest::newRow("default query") << DbAction([](CDbConnection&) { CDbQuery().advance(); }) << 1000 << noStatement;

    const auto onRow = [=](std::function<void(CDbQuery&)> use) {
        return DbAction([=](CDbConnection& c) {
            // Four columns, so valid indexes are 0 to 3; the query is positioned on the row with
            // id 1.
            CDbQuery q = c.runQuery(sql("select id, GardenId, name, data from t order by id"));
            use(q);
        });
    };
    const QString badName = QStringLiteral("DBLAYER_ERROR[1000]: Invalid field name requested");
    const QString badIndex = QStringLiteral("DBLAYER_ERROR[1000]: Invalid field index requested");
    // Name lookup is case-sensitive: "gardenid" does not find "GardenId".
    QTest::newRow("name differs in case")
        << onRow([](CDbQuery& q) { q.intColumn(QStringLiteral("gardenid")); }) << 1000 << badName;
    QTest::newRow("unknown name") << onRow([](CDbQuery& q) { q.textColumn(QStringLiteral("nope")); }) << 1000 << badName;
    QTest::newRow("null name") << onRow([](CDbQuery& q) { q.columnIndex(QString()); }) << 1000 << badName;
    QTest::newRow("index below") << onRow([](CDbQuery& q) { q.columnType(-1); }) << 1000 << badIndex;
    QTest::newRow("index past") << onRow([](CDbQuery& q) { q.columnType(4); }) << 1000 << badIndex;
    QTest::newRow("blob index past") << onRow([](CDbQuery& q) { q.blobColumn(4); }) << 1000 << badIndex;

    QTest::newRow("syntax") << DbAction([=](CDbConnection& c) { c.runStatement(sql("delet from t")); }) << 1
                            << "SQLITE_ERROR[1]: near \"delet\": syntax error";
    QTest::newRow("no table") << DbAction([=](CDbConnection& c) { c.runQuery(sql("select * from nope")); }) << 1
                              << "SQLITE_ERROR[1]: no such table: nope";
    // The same UNIQUE violation reports code 1 through runStatement but code 19 through runQuery;
    // both expectations are pinned here.
    QTest::newRow("statement constraint")
        << DbAction([=](CDbConnection& c) { c.runStatement(sql("insert into t (id) values (1)")); }) << 1
        << "SQLITE_ERROR[1]: UNIQUE constraint failed: t.id";
    QTest::newRow("query constraint")
        << DbAction([=](CDbConnection& c) { c.runQuery(sql("insert into t (id) values (1) returning id")); }) << 19
        << "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id";
    // A mismatch in either direction between placeholders and values gives code 25 with the
    // layer's own text: two placeholders with one value, or one placeholder with two values.
    QTest::newRow("too few values")
        << DbAction([=](CDbConnection& c) { c.runStatement(sql("insert into t (id, name) values (?, ?)"), {9}); })
        << 25 << "SQLITE_RANGE[25]: Wrong number of bound values";
    QTest::newRow("too many values")
        << DbAction([=](CDbConnection& c) { c.runQuery(sql("select * from t where id = ?"), {1, 2}); }) << 25
        << "SQLITE_RANGE[25]: Wrong number of bound values";
    QTest::newRow("close with a live query")
        << DbAction([=](CDbConnection& c) {
               CDbQuery q = c.runQuery(sql("select * from t"));
               // close must throw SQLITE_BUSY while q still holds a statement, and leave the
               // connection open. The catch checks that, then rethrows so failures() still
               // compares the code and message.
               try {
                   c.close();
               } catch (const CDbException&) {
                   QVERIFY(c.isOpen());
                   throw;
               }
           })
        << 5 << "SQLITE_BUSY[5]: unable to close due to unfinalized statements or unfinished backups";
    QTest::newRow("missing folder")
        << DbAction([=, this](CDbConnection& c) { c.open(file(QStringLiteral("no/such/folder/config"))); }) << 14
        << "SQLITE_CANTOPEN[14]: unable to open database file";
    QTest::newRow("not a database")
        << DbAction([=, this](CDbConnection& c) {
               const QString junk = file(QStringLiteral("junk"));
               QFile f(junk);
               QVERIFY(f.open(QIODevice::WriteOnly));
               // 4096 bytes of 'x' carry no database header, so the error surfaces as code 26,
               // which has no name.
               f.write(QByteArray(4096, 'x'));
               f.close();
               c.open(junk);
               c.runQuery(sql("select * from Login"));
           })
        << 26 << "UNKNOWN_ERROR[26]: file is not a database";
    QTest::newRow("locked")
        << DbAction([=, this](CDbConnection&) {
               CDbConnection holder;
               holder.open(m_file);
               // holder keeps an exclusive lock. waiter's 50 ms busy timeout makes its read give
               // up with SQLITE_BUSY quickly, instead of waiting out the one-minute default.
               holder.runStatement(sql("begin exclusive transaction;"));
               CDbConnection waiter(50);
               waiter.open(m_file);
               waiter.runQuery(sql("select * from t"));
           })
        << 5 << "SQLITE_BUSY[5]: database is locked";
}

void TestDbLayer::failures()
{
    QFETCH(DbAction, action);
    QFETCH(int, code);
    QFETCH(QString, message);
    CDbConnection c;
    c.open(m_file);
    try {
        action(c);
        // Reached only if the action returned normally.
        QFAIL("no exception");
    } catch (const CDbException& e) {
        QCOMPARE(e.errorMessage(), message);
        QCOMPARE(e.errorCode(), code);
    }
}

void TestDbLayer::nullColumnsReadAsDefaults()
{
    CDbConnection c;
    c.open(m_file);
    // Row 2 has NULL in every column except id.
    CDbQuery q = c.runQuery(QStringLiteral("select * from t where id = 2"));
    QVERIFY(!q.atEnd());
    QCOMPARE(q.textColumn(QStringLiteral("name"), QString()), QString());
    QCOMPARE(q.textColumn(QStringLiteral("name"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    QCOMPARE(q.intColumn(QStringLiteral("GardenId"), 0), 0);
    QCOMPARE(q.intColumn(QStringLiteral("GardenId"), -5), -5);
    // A NULL blob reads as an empty byte array.
    QCOMPARE(q.blobColumn(3), QByteArray());
    // A stored empty text is not NULL: the default does not apply.
    c.runStatement(QStringLiteral("update t set name = '', GardenId = 0 where id = 2"));
    q = c.runQuery(QStringLiteral("select * from t where id = 2"));
    QCOMPARE(q.textColumn(QStringLiteral("name"), QStringLiteral("fallback")), QString());
    QCOMPARE(q.intColumn(QStringLiteral("GardenId"), -5), 0);
}

void TestDbLayer::rowsAreWalkedInOrder()
{
    CDbConnection c;
    c.open(m_file);
    CDbQuery none = c.runQuery(QStringLiteral("select * from t where id = 99"));
    // A query with no rows is at its end at once, yet still reports all four columns.
    QVERIFY(none.atEnd());
    QCOMPARE(none.columnCount(), 4);
    none.finalize();

    QStringList seen;
    // The accessor uses the alias "Name". Descending order visits id 2 first, whose NULL name
    // reads as empty, which gives "2" and then "1one".
    CDbQuery q = c.runQuery(QStringLiteral("select id, name as \"Name\" from t order by id desc"));
    for (; !q.atEnd(); q.advance())
        seen << QString::number(q.intColumn(QStringLiteral("id"))) + q.textColumn(QStringLiteral("Name"));
    QCOMPARE(seen, QStringList({QStringLiteral("2"), QStringLiteral("1one")}));
    q.finalize();
    q.finalize();  // a second finalize does nothing
    c.close();
    // Closing an already closed connection is also a no-op.
    c.close();
    QVERIFY(!c.isOpen());
}

void TestDbLayer::queryAssignmentHandsOverTheStatement()
{
    CDbConnection c;
    c.open(m_file);
    CDbQuery first = c.runQuery(QStringLiteral("select name from t where id = 1"));
    CDbQuery second = c.runQuery(QStringLiteral("select id from t where id = 2"));
    // The move must release the statement first held, or the close at the end would fail with
    // SQLITE_BUSY.
    first = std::move(second);
    QCOMPARE(first.intColumn(QStringLiteral("id")), 2);
    // The moved-from query behaves like a finalized one and raises the no-statement error.
    QVERIFY_THROWS_EXCEPTION(CDbException, second.advance());
    CDbQuery third(std::move(first));
    QCOMPARE(third.intColumn(QStringLiteral("id")), 2);
    QVERIFY_THROWS_EXCEPTION(CDbException, first.intColumn(QStringLiteral("id")));
    third.finalize();
    // Closing fails while any statement is alive: none of the three may have been left behind.
    c.close();
    QVERIFY(!c.isOpen());
}

void TestDbLayer::schemaChangeRunsTheStatementAgain_data()
{
    QTest::addColumn<bool>("query");
    QTest::newRow("runStatement") << false;
    QTest::newRow("runQuery") << true;
}

void TestDbLayer::schemaChangeRunsTheStatementAgain()
{
    QFETCH(bool, query);
    CDbConnection c;
    c.open(m_file);
    c.runQuery(QStringLiteral("select count(*) from t")).finalize();  // schema now cached here

    CDbConnection other;
    other.open(m_file);
    // The second connection changes the schema, so c's cached schema no longer matches the file.
    other.runStatement(QStringLiteral("create table later (x integer)"));

    // The cached schema is stale: the first run meets SQLITE_SCHEMA and must be repeated.
    if (query) {
        CDbQuery q = c.runQuery(QStringLiteral("select count(*) as n from t"));
        QCOMPARE(q.intColumn(QStringLiteral("n")), 2);
    } else {
        // The insert succeeds after the layer runs it again, and runStatement returns 0.
        QCOMPARE(c.runStatement(QStringLiteral("insert into t (id, name) values (3, 'three')")), 0);
    }
    CDbQuery rows = other.runQuery(QStringLiteral("select count(*) as n from t"));
    // other counts 3 only in the insert case; the query case leaves the two original rows.
    QCOMPARE(rows.intColumn(QStringLiteral("n")), query ? 2 : 3);
}

// Each text would break SQL if spliced into it; binding must store and match it exactly.
void TestDbLayer::boundValuesAreStoredAsGiven_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "O'Brien's";
    QTest::newRow("percent") << "100% %s %d %%";
    QTest::newRow("semicolon and comment") << "a; b -- c /* d */";
    QTest::newRow("injection") << "x'); DROP TABLE t; --";
    QTest::newRow("question mark") << "why?";
    QTest::newRow("chinese") << "小班 王小明";
    QTest::newRow("empty") << "";
}

void TestDbLayer::boundValuesAreStoredAsGiven()
{
    QFETCH(QString, text);
    CDbConnection c;
    c.open(m_file);
    // Adds a third row, so the final count of 3 also shows that the injection text did not drop
    // the table.
    c.runStatement(QStringLiteral("insert into t (id, name) values (?, ?)"), {10, text});
    CDbQuery q = c.runQuery(QStringLiteral("select * from t where name = ?"), {text});
    QVERIFY(!q.atEnd());
    QCOMPARE(q.intColumn(QStringLiteral("id")), 10);
    // The "NULL" default separates a stored empty text (read back as "") from a NULL, which would
    // read as "NULL".
    QCOMPARE(q.textColumn(QStringLiteral("name"), QStringLiteral("NULL")), text);
    q.finalize();
    QCOMPARE(c.runQuery(QStringLiteral("select count(*) as n from t")).intColumn(QStringLiteral("n")), 3);
}

void TestDbLayer::boundTypesAndBlobs()
{
    CDbConnection c;
    c.open(m_file);
    // Seven bytes including a zero byte and 0xFF; the blob must round trip with its full length.
    const QByteArray bytes("\x00\x01\xFF' --", 7);
    // A qint64 id, true stored as 1 in GardenId, an invalid QVariant stored as NULL, and a byte
    // array stored as a blob.
    c.runStatement(QStringLiteral("insert into t values (?, ?, ?, ?)"), {qint64(20), true, QVariant(), bytes});
    CDbQuery q = c.runQuery(QStringLiteral("select * from t where id = ?"), {20});
    QCOMPARE(q.intColumn(QStringLiteral("GardenId")), 1);
    QCOMPARE(q.columnType(q.columnIndex(QStringLiteral("name"))), 5);  // NULL
    QCOMPARE(q.blobColumn(3), bytes);
    q.finalize();
    // A null QString is stored as '' (never NULL), like an empty one.
    c.runStatement(QStringLiteral("update t set name = ? where id = 20"), {QString()});
    q = c.runQuery(QStringLiteral("select name from t where id = 20"));
    QCOMPARE(q.columnType(0), 3);  // TEXT
    QCOMPARE(q.textColumn(QStringLiteral("name"), QStringLiteral("NULL")), QString());
}

void TestDbLayer::preparedStatementIsReused()
{
    CDbConnection c;
    c.open(m_file);
    // Compiled once; each execute binds new values and runs the same statement again.
    CDbQuery insert = c.prepareStatement(QStringLiteral("insert into t (id, name) values (?, ?)"));
    for (int id = 100; id < 110; ++id)
        insert.execute({id, QStringLiteral("n%1").arg(id)});
    // Id 100 already exists, so this run throws; the next execute proves the statement still works
    // after a failure.
    QVERIFY_THROWS_EXCEPTION(CDbException, insert.execute({100, QStringLiteral("again")}));
    insert.execute({110, QStringLiteral("after failure")});
    insert.finalize();

    CDbQuery select = c.prepareStatement(QStringLiteral("select name from t where id >= ? order by id"));
    // execute positions a select on its first matching row, so id >= 109 yields 109 and then 110.
    select.execute({109});
    QCOMPARE(select.textColumn(QStringLiteral("name")), QStringLiteral("n109"));
    select.advance();
    QCOMPARE(select.textColumn(QStringLiteral("name")), QStringLiteral("after failure"));
    select.advance();
    QVERIFY(select.atEnd());
    // Executing again restarts the select with the new value; 1000 matches nothing.
    select.execute({1000});
    QVERIFY(select.atEnd());
    select.execute({1});
    QCOMPARE(select.textColumn(QStringLiteral("name")), QStringLiteral("one"));
}

void TestDbLayer::transactionCommitsOrRollsBack()
{
    CDbConnection c;
    c.open(m_file);
    {
        CDbTransaction transaction(c);
        c.runStatement(QStringLiteral("insert into t (id) values (30)"));
        // Commit keeps id 30.
        transaction.commit();
    }
    try {
        CDbTransaction transaction(c);
        c.runStatement(QStringLiteral("insert into t (id) values (31)"));
        // The duplicate 30 throws before commit; leaving the scope without commit must undo 31, so
        // only 1, 2 and 30 remain.
        c.runStatement(QStringLiteral("insert into t (id) values (30)"));
        transaction.commit();
        QFAIL("duplicate key accepted");
    } catch (const CDbException&) {
    }
    CDbQuery q = c.runQuery(QStringLiteral("select group_concat(id) as ids from (select id from t order by id)"));
    QCOMPARE(q.textColumn(QStringLiteral("ids")), QStringLiteral("1,2,30"));
    q.finalize();
    // The connection is usable and outside any transaction again.
    CDbTransaction again(c);
    again.commit();
}

void TestDbLayer::newFileIsUtf16()
{
    CDbConnection c;
    c.open(m_file);
    CDbQuery q = c.runQuery(QStringLiteral("PRAGMA encoding"));
    // A file created by open uses UTF-16 little-endian text encoding.
    QCOMPARE(q.textColumn(QStringLiteral("encoding")), QStringLiteral("UTF-16le"));
}

void TestDbLayer::busyTimeoutDefaultsToOneMinute()
{
    // The default busy timeout is 60000 ms; a constructor argument replaces it.
    QCOMPARE(CDbConnection().busyTimeout(), 60000);
    QCOMPARE(CDbConnection(250).busyTimeout(), 250);
}

QTEST_GUILESS_MAIN(TestDbLayer)
#include "test_db_layer.moc"
