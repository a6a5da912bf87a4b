// The local database: the schema CreateDatabase makes, the upgrade of an older file, and the
// data-access operations (round trips, garden scoping, rollback, logging, damaged files).
#include "db/db_connection.h"
#include "db/garden_store.h"
#include "db/login_store.h"
#include "db/schema.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Flattens records into string lists, so QCOMPARE shows which field differs. For UserInfo only
// userid, user, psw and GardenId are compared.
QStringList fields(const UserInfo& u)
{
    return {QString::number(u.userid), u.user, u.psw, QString::number(u.GardenId)};
}
QStringList fields(const LoginSettings& s)
{
    return {QString::number(s.UseProxy), s.ProxyAdd,  s.ProxyPort, s.ProxyUser, s.ProxyPassword,
            QString::number(s.LastLoginUserId), QString::number(s.Auto)};
}
QStringList fields(const GardenInfo& g)
{
    QStringList out;
    for (int n : {g.GardenId, g.UpdateType, g.GardenState, g.MessTotal, g.MessHasSend, g.Bold})
        out << QString::number(n);
    return out << g.CityName << g.GName << g.GGWebUrl << g.Phone << g.LastUpdateTime << g.ShortGardenName
               << g.FTP_User << g.FTP_Psw << g.FTP_Domain << g.Http_Domain;
}
QStringList fields(const ClassInfo& c)
{
    QStringList out;
    for (int n : {c.ClassId, c.MessTotal, c.MessHasSend, c.IsPhoto, c.Quality})
        out << QString::number(n);
    return out << c.ClassName << c.MachineNum;
}
QStringList fields(const TeacherInfo& t)
{
    return {QString::number(t.TeacherId), QString::number(t.ClassId), QString::number(t.IsPhoto), t.User, t.Name,
            t.Mobile};
}
QStringList fields(const BabyInfo& b)
{
    QStringList out;
    for (int n : {b.BabyId, b.ClassId, b.GardenId, b.Sex, b.UserFlag, b.Free})
        out << QString::number(n);
    return out << b.BabyName << b.BabyMarchineNum << b.Birthday << b.Mobile;
}
// Keeps list order, so comparing lists also checks the order in which loads return rows.
template <class Record>
QList<QStringList> fields(const QList<Record>& records)
{
    QList<QStringList> out;
    for (const Record& r : records)
        out << fields(r);
    return out;
}

// Every field comes from the id and an optional text prefix. For example, makeClass(3, "x") gives
// MessTotal 30, MessHasSend 31, Quality 5, ClassName "xclass3" and MachineNum "x033".
ClassInfo makeClass(int id, const QString& text = QString())
{
    ClassInfo c;
    c.ClassId = id;
    c.MessTotal = id * 10;
    c.MessHasSend = id * 10 + 1;
    c.IsPhoto = 1;
    c.Quality = id + 2;
    c.ClassName = text + QStringLiteral("class") + QString::number(id);
    c.MachineNum = text + QStringLiteral("03") + QString::number(id);
    return c;
}
TeacherInfo makeTeacher(int id, int classId, const QString& text = QString())
{
    TeacherInfo t;
    t.TeacherId = id;
    t.ClassId = classId;
    t.IsPhoto = 1;
    t.User = text + QStringLiteral("user") + QString::number(id);
    t.Name = text + QStringLiteral("name");
    t.Mobile = text + QStringLiteral("139");
    return t;
}
BabyInfo makeBaby(int id, int classId, int gardenId, const QString& text = QString())
{
    BabyInfo b;
    b.BabyId = id;
    b.ClassId = classId;
    b.GardenId = gardenId;
    b.Sex = 1;
    b.UserFlag = 2;
    b.Free = 3;
    b.BabyName = text + QStringLiteral("baby") + QString::number(id);
    b.BabyMarchineNum = text + QStringLiteral("031207");
    b.Birthday = text + QStringLiteral("2008-01-02");
    b.Mobile = text + QStringLiteral("138");
    return b;
}
GardenInfo makeGarden(int id, const QString& text = QString())
{
    GardenInfo g;
    g.GardenId = id;
    g.UpdateType = 1;
    g.GardenState = 2;
    g.MessTotal = 300;
    g.MessHasSend = 12;
    g.Bold = 1;
    g.CityName = text + QStringLiteral("city");
    g.GName = text + QStringLiteral("garden") + QString::number(id);
    g.GGWebUrl = text + QStringLiteral("url");
    g.Phone = text + QStringLiteral("phone");
    g.LastUpdateTime = text + QStringLiteral("2011-02-03 04:05:06");
    g.ShortGardenName = text + QStringLiteral("short");
    g.FTP_User = text + QStringLiteral("ftpuser");
    g.FTP_Psw = text + QStringLiteral("ftppsw");
    g.FTP_Domain = text + QStringLiteral("ftpdomain");
    g.Http_Domain = text + QStringLiteral("httpdomain");
    return g;
}
UserInfo makeUser(int id, int gardenId, const QString& text = QString())
{
    UserInfo u;
    u.userid = id;
    u.user = text + QStringLiteral("user") + QString::number(id);
    u.psw = text + QStringLiteral("psw");
    u.ActiveCode = text + QStringLiteral("code");
    u.displayName = QStringLiteral("never stored");
    u.GardenId = gardenId;
    u.MessTotal = 50;
    u.MessSend = 5;
    u.user_type = 4;
    return u;
}

#ifdef __linux__
// Root writes through any file mode; this drops that power from the calling thread while alive.
class WithoutDacOverride {
public:
    // capget reads the thread's capability sets; version 3 uses two data structs, and the first
    // covers capabilities 0 to 31. The copy clears CAP_DAC_OVERRIDE from the effective set only.
    // The saved sets are restored in the destructor, and only if capget succeeded.
    WithoutDacOverride()
    {
        m_saved = syscall(SYS_capget, &m_header, m_data) == 0;
        if (m_saved) {
            __user_cap_data_struct reduced[2] = {m_data[0], m_data[1]};
            reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            syscall(SYS_capset, &m_header, reduced);
        }
    }
    ~WithoutDacOverride()
    {
        if (m_saved)
            syscall(SYS_capset, &m_header, m_data);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_data[2]{};
    // False when capget failed, so nothing is restored.
    bool m_saved = false;
};
#endif

}  // namespace

class TestLocalDb : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;

    QString config() const { return ConfigPath(m_dir); }
    QString cli(const QString& sql) const;
    QString errorLog() const;
    void writeJunkConfig() const;
    int count(CDbConnection& c, const QString& sql) const { return c.runQuery(sql).intColumn(QStringLiteral("n")); }

private slots:
    void init();
    void cleanup();

    void createdSchemaIsExact();
    void createFailureIsReported_data();
    void createFailureIsReported();
    void olderFileIsUpgradedOnce();
    void upgradeFailureIsReported();

    void loginSettingsRoundTrip();
    void textFieldsSurviveIntact_data();
    void textFieldsSurviveIntact();
    void savingAgainUpdatesInPlace();
    void lastUpdateTime_data();
    void lastUpdateTime();
    void replaceKeepsOtherGardens();
    void failedReplaceRollsBackAndLogs_data();
    void failedReplaceRollsBackAndLogs();

    void corruptConfigFailsCleanly();
    void lockedConfigFailsAfterTheTimeout();
    void readOnlyConfigRefusesWrites();
};

void TestLocalDb::init()
{
    // A new directory per test; cleanup deletes it, so no file passes from one test to the next.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_dir = m_tmp->path() + QLatin1Char('/');
}

void TestLocalDb::cleanup()
{
    m_tmp.reset();
}

// Reads the file through the sqlite3 shell, independent of the layer under test. Rows come out one
// per line with columns joined by '|', and the output is trimmed. A failure or a 30-second timeout
// returns text starting "sqlite3 failed: ", which matches no expected value, so the comparison
// fails with the shell's reason.
QString TestLocalDb::cli(const QString& sql) const
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-noheader"), config(), sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// No log file gives an empty string, so isEmpty means nothing was logged. The log must be UTF-16LE
// behind an FF FE mark; otherwise a marker text makes every comparison fail. Entries follow each
// other with no separator, as the repeated(n) expectations rely on.
QString TestLocalDb::errorLog() const
{
    QFile f(m_dir + QStringLiteral("error.log"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("no byte-order mark");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

void TestLocalDb::writeJunkConfig() const
{
    QFile f(config());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 8192 bytes with no database header; any read of this file reports code 26.
    f.write(QByteArray(8192, 'j'));
}

void TestLocalDb::createdSchemaIsExact()
{
    const SchemaOutcome created = CreateDatabase(m_dir);
    QVERIFY(created);
    QVERIFY(created.failureText.isEmpty());
    QCOMPARE(cli(QStringLiteral("PRAGMA encoding;")), QStringLiteral("UTF-16le"));

    // Creation order, and every index as written (SQLite keeps the text with its leading keywords upper-cased).
    const QString objects = cli(QStringLiteral("select type || ' ' || name || ' ' || ifnull(sql, '') "
                                               "from sqlite_master where type = 'index' or name = tbl_name "
                                               "order by rowid;"));
    const QStringList expectedObjects = {
        "table GardenInfo",
        "index GardenInfo_gardenid_index CREATE INDEX GardenInfo_gardenid_index on GardenInfo(GardenId)",
        "table Login",
        "table UserInfo",
        "index UserInfo_userid_index CREATE INDEX UserInfo_userid_index on UserInfo(userid)",
        "index UserInfo_gardenid_index CREATE INDEX UserInfo_gardenid_index on UserInfo(GardenId)",
        "table ClassInfo",
        "index ClassInfo_classid_index CREATE INDEX ClassInfo_classid_index on ClassInfo(ClassId)",
        "index ClassInfo_gardenid_index CREATE INDEX ClassInfo_gardenid_index on ClassInfo(GardenId)",
        "table BabyInfo",
        "index BabyInfo_babyid_index CREATE INDEX BabyInfo_babyid_index on BabyInfo(BabyId)",
        "index BabyInfo_classid_index CREATE INDEX BabyInfo_classid_index on BabyInfo(ClassId)",
        "table TeacherInfo",
        "index TeacherInfo_teacherid_index CREATE INDEX TeacherInfo_teacherid_index on TeacherInfo(TeacherId)",
        "index TeacherInfo_gardenid_index CREATE INDEX TeacherInfo_gardenid_index on TeacherInfo(GardenId)",
        "table MsgInfo",
        "index MsgInfo_gardenid_index CREATE INDEX MsgInfo_gardenid_index on MsgInfo(GardenId,intime)",
        "index MsgInfo_gardenid2_index CREATE INDEX MsgInfo_gardenid2_index on MsgInfo(GardenId,intime,MsgId)",
        "table MsgRelation",
        "index MsgRelation_gardenid_index1 CREATE INDEX MsgRelation_gardenid_index1 on MsgRelation(MsgId)",
        "index MsgRelation_gardenid_index2 CREATE INDEX MsgRelation_gardenid_index2 on MsgRelation(sendid)",
    };
    QStringList actualObjects;
    for (const QString& line : objects.split(QLatin1Char('\n')))
        actualObjects << (line.startsWith(QLatin1String("table ")) ? line.section(QLatin1Char(' '), 0, 1) : line);
    QCOMPARE(actualObjects, expectedObjects);

    // Columns: name, declared type, default, primary key.
    const QList<std::pair<QString, QString>> tables = {
        {"GardenInfo",
         "GardenId integer -1 1|GName varchar '' 0|GGWebUrl varchar '' 0|UpdateType integer 0 0|"
         "CityName varchar '' 0|GardenState integer 0 0|MessTotal integer 0 0|MessHasSend integer 0 0|"
         "Phone varchar '' 0|LastUpdateTime varchar '' 0|ShortGardenName varchar '' 0|Bold integer 0 0|"
         "FTP_User varchar '' 0|FTP_Psw varchar '' 0|FTP_Domain varchar '' 0|Http_Domain varchar '' 0|"
         "E1 varchar '' 0|E2 varchar '' 0"},
        {"Login",
         "UseProxy varchar '0' 0|ProxyAdd varchar '' 0|ProxyPort varchar '' 0|ProxyUser varchar '' 0|"
         "ProxyPassword varchar '' 0|LastLoginUserId varchar '0' 0|Auto varchar '0' 0|E1 varchar '' 0|"
         "E2 varchar '' 0"},
        {"UserInfo",
         "userid integer -1 1|user varchar '' 0|psw varchar '' 0|ActiveCode varchar '' 0|username varchar '' 0|"
         "GardenId integer -1 0|MessTotal integer -1 0|MessSend integer -1 0|user_type integer 0 0"},
        {"ClassInfo",
         "ClassId integer -1 1|GardenId integer -1 0|ClassName varchar '' 0|MachineNum varchar '' 0|"
         "MessTotal integer 0 0|MessHasSend integer 0 0|IsPhoto integer 0 0|Quality integer 0 0|"
         "E1 varchar '' 0|E2 varchar '' 0"},
        {"BabyInfo",
         "BabyId integer -1 1|ClassId integer -1 0|GardenId integer -1 0|BabyName varchar '' 0|"
         "BabyMarchineNum varchar '' 0|Sex integer 0 0|Birthday varchar '' 0|UserFlag integer 0 0|"
         "Mobile varchar '' 0|Free integer 0 0|E1 varchar '' 0|E2 varchar '' 0"},
        {"TeacherInfo",
         "TeacherId integer -1 1|ClassId integer -1 0|GardenId integer -1 0|User varchar '' 0|Name varchar '' 0|"
         "Mobile varchar '' 0|IsPhoto integer 0 0|E1 varchar '' 0|E2 varchar '' 0"},
        {"MsgInfo",
         "MsgId integer 0 0|GardenId integer 0 0|msginfo varchar '' 0|intime varchar '' 0|issms integer 0 0|"
         "att varchar '' 0|stype integer 3 0|HttpHost varchar '' 0|new integer 1 0|del integer 0 0|"
         "E1 varchar '' 0|E2 varchar '' 0"},
        {"MsgRelation",
         "MsgId integer 0 0|sendid integer -1 0|SendName varchar '' 0|Rvid integer -1 0|RvName varchar '' 0|"
         "E1 varchar '' 0|E2 varchar '' 0"},
    };
    // Each column reads as "name type default pk", with " not null" appended if declared. For
    // example, "GardenId integer -1 1" is an integer defaulting to -1 that is the primary key. No
    // expected column carries " not null".
    for (const auto& [table, columns] : tables) {
        const QString actual = cli(QStringLiteral("select group_concat(name || ' ' || lower(type) || ' ' || "
                                                  "ifnull(dflt_value, 'NULL') || ' ' || pk || "
                                                  "iif(\"notnull\", ' not null', ''), '|') "
                                                  "from pragma_table_info('%1');")
                                       .arg(table));
        QCOMPARE(actual, columns);
    }

    QCOMPARE(cli(QStringLiteral("select count(*) from Login;")), QStringLiteral("1"));
    // quote shows the defaults are stored as text, e.g. '0' and not 0.
    QCOMPARE(cli(QStringLiteral("select quote(UseProxy), quote(ProxyAdd), quote(ProxyPort), quote(ProxyUser), "
                                "quote(ProxyPassword), quote(LastLoginUserId), quote(Auto), quote(E1), quote(E2) "
                                "from Login;")),
             QStringLiteral("'0'|''|''|''|''|'0'|'0'|''|''"));
    for (const char* table : {"GardenInfo", "UserInfo", "ClassInfo", "BabyInfo", "TeacherInfo", "MsgInfo", "MsgRelation"})
        QCOMPARE(cli(QStringLiteral("select count(*) from %1;").arg(QLatin1String(table))), QStringLiteral("0"));
}

void TestLocalDb::createFailureIsReported_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("folder missing") << false;
    QTest::newRow("tables already there") << true;
}

void TestLocalDb::createFailureIsReported()
{
    QFETCH(bool, existing);
    // Either a second create over an existing file or a create in a folder that does not exist
    // must fail with the same fixed text.
    if (existing)
        QVERIFY(CreateDatabase(m_dir));
    else
        m_dir += QStringLiteral("missing/");
    const SchemaOutcome created = CreateDatabase(m_dir);
    QVERIFY(!created);
    QCOMPARE(created.failureText, QStringLiteral("创建配置文件config失败"));
    // Only the existing-file case is checked for a logged SQLite reason.
    if (existing)  // the database's own reason goes to error.log
        QCOMPARE(errorLog(), QStringLiteral("SQLITE_ERROR[1]: table GardenInfo already exists"));
}

void TestLocalDb::olderFileIsUpgradedOnce()
{
    {
        CDbConnection old;
        old.open(config());
        // An older layout: UserInfo without user_type, and no other tables.
        old.runStatement(QStringLiteral(
            "CREATE TABLE UserInfo (userid integer PRIMARY KEY default -1, user varchar default '', "
            "psw varchar default '', ActiveCode varchar default '', username varchar default '', "
            "GardenId integer default -1, MessTotal integer default -1, MessSend integer default -1)"));
        old.runStatement(QStringLiteral("insert into UserInfo (userid, user) values (5, 'anna')"));
    }
    QVERIFY(UpgradeDatabase(m_dir));
    // The added column is filled with its default 0 for the row already there, and it is declared
    // with default 0.
    QCOMPARE(cli(QStringLiteral("select quote(user_type) from UserInfo;")), QStringLiteral("0"));
    QCOMPARE(cli(QStringLiteral("select dflt_value from pragma_table_info('UserInfo') where name = 'user_type';")),
             QStringLiteral("0"));
    const QString afterFirst = cli(QStringLiteral("select sql from sqlite_master where name = 'UserInfo';"));
    QCOMPARE(afterFirst.count(QStringLiteral("user_type")), 1);

    // A second upgrade must leave the table's CREATE text unchanged, so the column is never added
    // twice, and must log nothing.
    QVERIFY(UpgradeDatabase(m_dir));
    QCOMPARE(cli(QStringLiteral("select sql from sqlite_master where name = 'UserInfo';")), afterFirst);
    QVERIFY(errorLog().isEmpty());

    // The upgraded file works with the current operations.
    CDbConnection c;
    c.open(config());
    // makeUser sets user_type 4, which the upgraded column must store.
    QVERIFY(SaveUserInfo(c, m_dir, makeUser(5, 7)));
    QCOMPARE(cli(QStringLiteral("select user_type from UserInfo where userid = 5;")), QStringLiteral("4"));
}

void TestLocalDb::upgradeFailureIsReported()
{
    // The junk file makes the upgrade fail with its fixed text and log code 26.
    writeJunkConfig();
    const SchemaOutcome upgraded = UpgradeDatabase(m_dir);
    QVERIFY(!upgraded);
    QCOMPARE(upgraded.failureText, QStringLiteral("更新数据库字段失败"));
    QCOMPARE(errorLog(), QStringLiteral("UNKNOWN_ERROR[26]: file is not a database"));

    // A new database gains only the MsgId index; an upgraded one needs nothing and changes nothing.
    QVERIFY(QFile::remove(config()));
    // Removing the log makes the later isEmpty check cover only the runs below.
    QVERIFY(QFile::remove(m_dir + QStringLiteral("error.log")));
    QVERIFY(CreateDatabase(m_dir));
    // group_concat joins the CREATE text of every object with commas, so the comparison shows
    // exactly which object the upgrade added.
    const QString created = cli(QStringLiteral("select group_concat(sql) from sqlite_master;"));
    QVERIFY(UpgradeDatabase(m_dir));
    const QString before = cli(QStringLiteral("select group_concat(sql) from sqlite_master;"));
    QCOMPARE(before, created + QStringLiteral(",CREATE INDEX MsgInfo_msgid_index on MsgInfo(MsgId)"));
    QVERIFY(UpgradeDatabase(m_dir));
    QCOMPARE(cli(QStringLiteral("select group_concat(sql) from sqlite_master;")), before);
    QVERIFY(errorLog().isEmpty());
}

void TestLocalDb::loginSettingsRoundTrip()
{
    QVERIFY(CreateDatabase(m_dir));
    // Starting from non-default values proves that every field is overwritten from the row
    // CreateDatabase wrote, which holds zeros and empty texts.
    LoginSettings loaded{9, "x", "x", "x", "x", 9, 9};
    QVERIFY(LoadLoginSettings(m_dir, loaded));
    QCOMPARE(fields(loaded), fields(LoginSettings{}));

    const LoginSettings saved{1, "proxy.example", "8080", "pu", "pp", 42, 1};
    {
        CDbConnection c;
        c.open(config());
        QVERIFY(SaveLoginSettings(c, m_dir, saved));
        // Saving keeps the single Login row instead of adding one.
        QCOMPARE(count(c, QStringLiteral("select count(*) as n from Login")), 1);
    }
    QVERIFY(LoadLoginSettings(m_dir, loaded));
    QCOMPARE(fields(loaded), fields(saved));

    // No row at all: still a success, nothing changed.
    QCOMPARE(cli(QStringLiteral("delete from Login; select count(*) from Login;")), QStringLiteral("0"));
    LoginSettings untouched{3, "a", "b", "c", "d", 4, 5};
    // With no row, loading still returns true and leaves every field as the caller set it.
    QVERIFY(LoadLoginSettings(m_dir, untouched));
    QCOMPARE(fields(untouched), fields(LoginSettings{3, "a", "b", "c", "d", 4, 5}));
    QVERIFY(errorLog().isEmpty());
}

void TestLocalDb::textFieldsSurviveIntact_data()
{
    QTest::addColumn<QString>("text");
    // Every text ends with a space, so trailing whitespace must survive too.
    QTest::newRow("apostrophes") << "O'Brien's ''";
    QTest::newRow("percent") << "100% %s %d %1 ";
    QTest::newRow("semicolon") << "a;b; ";
    QTest::newRow("comment") << "-- /* ";
    QTest::newRow("injection") << "x'); DROP TABLE ClassInfo; -- ";
    QTest::newRow("chinese") << "小班 ";
}

void TestLocalDb::textFieldsSurviveIntact()
{
    QFETCH(QString, text);
    QVERIFY(CreateDatabase(m_dir));
    const GardenInfo garden = makeGarden(7, text);
    const UserInfo user = makeUser(5, 7, text);
    const QList<ClassInfo> classes = {makeClass(1, text), makeClass(2, text)};
    const QList<TeacherInfo> teachers = {makeTeacher(11, 1, text), makeTeacher(12, 2, text)};
    const QList<BabyInfo> babies = {makeBaby(21, 1, 7, text), makeBaby(22, 1, 7, text)};
    const LoginSettings login{1, text + "add", text + "port", text + "user", text + "pass", 5, 1};
    {
        CDbConnection c;
        c.open(config());
        QVERIFY(SaveUserInfo(c, m_dir, user));
        QVERIFY(SaveGarden(c, m_dir, garden));
        QVERIFY(ReplaceClasses(c, m_dir, 7, classes));
        QVERIFY(ReplaceTeachers(c, m_dir, 7, teachers));
        QVERIFY(ReplaceBabies(c, m_dir, 7, babies));
        QVERIFY(SaveLoginSettings(c, m_dir, login));
    }

    LoginSettings loadedLogin;
    QVERIFY(LoadLoginSettings(m_dir, loadedLogin));
    QCOMPARE(fields(loadedLogin), fields(login));

    UserInfo loadedUser;
    loadedUser.userid = 5;
    loadedUser.GardenId = 7;
    QString gardenName;
    QVERIFY(LoadLastUser(m_dir, 5, loadedUser, gardenName));
    QCOMPARE(fields(loadedUser), fields(user));
    QCOMPARE(gardenName, garden.GName);
    // cli trims its output, so the expected value is trimmed as well.
    QCOMPARE(cli(QStringLiteral("select ActiveCode from UserInfo;")), (text + "code").trimmed());
    // The username column keeps a single space; displayName is not written there.
    QCOMPARE(cli(QStringLiteral("select quote(username) from UserInfo;")), QStringLiteral("' '"));

    QString lastUpdate;
    // Looked up by user name. The result is the garden's LastUpdateTime with the blank between
    // date and time replaced by 'T'.
    QVERIFY(LoadLastUpdateTime(m_dir, user.user, lastUpdate));
    QCOMPARE(lastUpdate, QString(garden.LastUpdateTime).replace(QLatin1Char(' '), QLatin1Char('T')));

    CDbConnection c;
    c.open(config());
    GardenInfo loadedGarden;
    QVERIFY(LoadGarden(c, m_dir, 7, loadedGarden));
    QCOMPARE(fields(loadedGarden), fields(garden));
    QList<ClassInfo> loadedClasses;
    QVERIFY(LoadClasses(c, m_dir, 7, loadedClasses));
    QCOMPARE(fields(loadedClasses), fields(classes));
    QList<TeacherInfo> loadedTeachers;
    QVERIFY(LoadTeachers(c, m_dir, 7, loadedTeachers));
    QCOMPARE(fields(loadedTeachers), fields(teachers));
    QList<BabyInfo> loadedBabies;
    // LoadBabies filters by class id, not by garden; both babies are in class 1.
    QVERIFY(LoadBabies(c, m_dir, 1, loadedBabies));
    QCOMPARE(fields(loadedBabies), fields(babies));
    QVERIFY(errorLog().isEmpty());
}

void TestLocalDb::savingAgainUpdatesInPlace()
{
    QVERIFY(CreateDatabase(m_dir));
    CDbConnection c;
    c.open(config());
    QVERIFY(SaveUserInfo(c, m_dir, makeUser(5, 7)));
    QVERIFY(SaveUserInfo(c, m_dir, makeUser(6, 8)));
    UserInfo changed = makeUser(5, 9, QStringLiteral("new "));
    changed.MessTotal = 77;
    changed.user_type = 32;
    // Saving the same userid updates that row: user 5 takes every new value, while user 6 stays as
    // first saved.
    QVERIFY(SaveUserInfo(c, m_dir, changed));
    QCOMPARE(cli(QStringLiteral("select userid, user, psw, ActiveCode, GardenId, MessTotal, MessSend, user_type "
                                "from UserInfo order by userid;")),
             QStringLiteral("5|new user5|new psw|new code|9|77|5|32\n6|user6|psw|code|8|50|5|4"));

    GardenInfo garden = makeGarden(9);
    QVERIFY(SaveGarden(c, m_dir, garden));
    garden.GName = QStringLiteral("renamed");
    garden.Bold = 0;
    QVERIFY(SaveGarden(c, m_dir, garden));
    QVERIFY(SaveGarden(c, m_dir, makeGarden(10)));
    // Saving garden 9 twice leaves one row with the new name, and Bold stays an integer.
    QCOMPARE(cli(QStringLiteral("select GardenId, GName, typeof(Bold) from GardenInfo order by GardenId;")),
             QStringLiteral("9|renamed|integer\n10|garden10|integer"));

    UserInfo last;
    QString gardenName;
    // User 5 now has GardenId 9, so the garden name comes from the renamed garden.
    QVERIFY(LoadLastUser(m_dir, 5, last, gardenName));
    QCOMPARE(last.user, QStringLiteral("new user5"));
    QCOMPARE(gardenName, QStringLiteral("renamed"));

    // An account never seen leaves everything as it was.
    UserInfo unknown = makeUser(1, 1);
    gardenName = QStringLiteral("kept");
    // Unknown id 99: the call still succeeds and changes neither the record nor the garden name.
    QVERIFY(LoadLastUser(m_dir, 99, unknown, gardenName));
    QCOMPARE(fields(unknown), fields(makeUser(1, 1)));
    QCOMPARE(gardenName, QStringLiteral("kept"));
}

void TestLocalDb::lastUpdateTime_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    const QString never = QStringLiteral("2009-10-10T10:10:10");
    QTest::newRow("user never seen") << "bob" << QVariant(QStringLiteral("2011-02-03T04:05:06")) << never;
    QTest::newRow("empty") << "anna" << QVariant(QString()) << never;
    QTest::newRow("null") << "anna" << QVariant() << never;
    QTest::newRow("blank separator") << "anna" << QVariant(QStringLiteral("2011-02-03 04:05:06"))
                                     << "2011-02-03T04:05:06";
    QTest::newRow("T separator") << "anna" << QVariant(QStringLiteral("2011-02-03T04:05:06")) << "2011-02-03T04:05:06";
    QTest::newRow("name differs in case") << "Anna" << QVariant(QStringLiteral("2011-02-03T04:05:06")) << never;
}

void TestLocalDb::lastUpdateTime()
{
    QFETCH(QString, userName);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    QVERIFY(CreateDatabase(m_dir));
    {
        CDbConnection c;
        c.open(config());
        UserInfo anna = makeUser(5, 7);
        anna.user = QStringLiteral("anna");
        QVERIFY(SaveUserInfo(c, m_dir, anna));
        QVERIFY(SaveGarden(c, m_dir, makeGarden(7)));
        // Updates every garden; a bound invalid QVariant stores NULL.
        c.runStatement(QStringLiteral("update GardenInfo set LastUpdateTime = ?"), {stored});
    }
    // Starting from "unchanged" proves that the fallback is written, not merely left alone.
    QString lastUpdate = QStringLiteral("unchanged");
    QVERIFY(LoadLastUpdateTime(m_dir, userName, lastUpdate));
    QCOMPARE(lastUpdate, expected);
}

void TestLocalDb::replaceKeepsOtherGardens()
{
    QVERIFY(CreateDatabase(m_dir));
    CDbConnection c;
    c.open(config());
    for (int garden : {7, 8}) {
        const int base = garden * 100;
        // Ids are offset by garden, e.g. garden 7 gets classes 703 and 701. Each list is given out
        // of order, so the loads must return rows sorted by id.
        QVERIFY(ReplaceClasses(c, m_dir, garden, {makeClass(base + 3), makeClass(base + 1)}));
        QVERIFY(ReplaceTeachers(c, m_dir, garden, {makeTeacher(base + 12, base + 3), makeTeacher(base + 11, base + 1)}));
        QVERIFY(ReplaceBabies(c, m_dir, garden,
                              {makeBaby(base + 22, base + 1, garden), makeBaby(base + 21, base + 1, garden),
                               makeBaby(base + 23, base + 3, garden)}));
    }
    // Replacing garden 7 must delete only garden 7's rows, leaving garden 8's untouched.
    QVERIFY(ReplaceClasses(c, m_dir, 7, {makeClass(705)}));
    QVERIFY(ReplaceTeachers(c, m_dir, 7, {makeTeacher(715, 705)}));
    QVERIFY(ReplaceBabies(c, m_dir, 7, {makeBaby(725, 705, 7)}));

    QList<ClassInfo> classes;
    QVERIFY(LoadClasses(c, m_dir, 8, classes));
    QCOMPARE(fields(classes), fields(QList<ClassInfo>{makeClass(801), makeClass(803)}));
    QList<TeacherInfo> teachers;
    QVERIFY(LoadTeachers(c, m_dir, 8, teachers));
    QCOMPARE(fields(teachers), fields(QList<TeacherInfo>{makeTeacher(811, 801), makeTeacher(812, 803)}));
    QList<BabyInfo> babies;
    QVERIFY(LoadBabies(c, m_dir, 801, babies));
    QCOMPARE(fields(babies), fields(QList<BabyInfo>{makeBaby(821, 801, 8), makeBaby(822, 801, 8)}));

    classes.clear();
    QVERIFY(LoadClasses(c, m_dir, 7, classes));
    QCOMPARE(fields(classes), fields(QList<ClassInfo>{makeClass(705)}));
    teachers.clear();
    QVERIFY(LoadTeachers(c, m_dir, 7, teachers));
    QCOMPARE(fields(teachers), fields(QList<TeacherInfo>{makeTeacher(715, 705)}));
    babies.clear();
    // Babies of class 701 went with garden 7's old rows.
    QVERIFY(LoadBabies(c, m_dir, 701, babies));
    QVERIFY(babies.isEmpty());
    QVERIFY(LoadBabies(c, m_dir, 705, babies));
    QCOMPARE(fields(babies), fields(QList<BabyInfo>{makeBaby(725, 705, 7)}));

    // Loading appends to what the caller holds.
    QVERIFY(LoadBabies(c, m_dir, 803, babies));
    // One baby from class 705 plus one from class 803 gives 2.
    QCOMPARE(babies.size(), 2);
}

void TestLocalDb::failedReplaceRollsBackAndLogs_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("classes") << "ClassInfo";
    QTest::newRow("teachers") << "TeacherInfo";
    QTest::newRow("children") << "BabyInfo";
}

void TestLocalDb::failedReplaceRollsBackAndLogs()
{
    QFETCH(QString, table);
    QVERIFY(CreateDatabase(m_dir));
    CDbConnection c;
    c.open(config());
    const auto replace = [&](const QList<int>& ids) {
        QList<ClassInfo> classes;
        QList<TeacherInfo> teachers;
        QList<BabyInfo> babies;
        for (int id : ids) {
            classes << makeClass(id);
            teachers << makeTeacher(id, 1);
            babies << makeBaby(id, 1, 7);
        }
        if (table == QLatin1String("ClassInfo"))
            return ReplaceClasses(c, m_dir, 7, classes);
        if (table == QLatin1String("TeacherInfo"))
            return ReplaceTeachers(c, m_dir, 7, teachers);
        return ReplaceBabies(c, m_dir, 7, babies);
    };
    // Row ids in order; unchanged row ids show that the old rows were never deleted.
    const QString ids = QStringLiteral("select group_concat(rowid) from (select rowid from %1 order by rowid);").arg(table);

    QVERIFY(replace({1, 2}));
    // The third insert repeats id 3 and violates the unique key. The whole replace, including the
    // delete of 1 and 2, must be undone and one line logged.
    QVERIFY(!replace({3, 4, 3}));  // a repeated id fails half way
    QCOMPARE(cli(ids), QStringLiteral("1,2"));
    const QString key = table == QLatin1String("ClassInfo")     ? QStringLiteral("ClassId")
                        : table == QLatin1String("TeacherInfo") ? QStringLiteral("TeacherId")
                                                                : QStringLiteral("BabyId");
    QCOMPARE(errorLog(), QStringLiteral("SQLITE_ERROR[1]: UNIQUE constraint failed: %1.%2").arg(table, key));

    // No transaction was left open: the next replace goes through and is kept.
    QVERIFY(replace({5}));
    // Closing before reading with sqlite3 means only committed data can be seen.
    c.close();
    QCOMPARE(cli(ids), QStringLiteral("5"));
}

void TestLocalDb::corruptConfigFailsCleanly()
{
    writeJunkConfig();
    LoginSettings settings;
    UserInfo user;
    QString text;
    // These two read calls fail without writing to the log.
    QVERIFY(!LoadLoginSettings(m_dir, settings));
    QVERIFY(!LoadLastUser(m_dir, 5, user, text));
    QVERIFY(errorLog().isEmpty());  // both fail silently
    QVERIFY(!LoadLastUpdateTime(m_dir, QStringLiteral("anna"), text));

    CDbConnection c;
    // open is outside any catch, so it must not throw on the junk file; each call below fails
    // instead.
    c.open(config());
    GardenInfo garden;
    QList<ClassInfo> classes;
    QList<TeacherInfo> teachers;
    QList<BabyInfo> babies;
    QVERIFY(!SaveLoginSettings(c, m_dir, settings));
    QVERIFY(!SaveUserInfo(c, m_dir, user));
    QVERIFY(!SaveGarden(c, m_dir, garden));
    QVERIFY(!ReplaceClasses(c, m_dir, 7, {makeClass(1)}));
    QVERIFY(!ReplaceTeachers(c, m_dir, 7, {}));
    QVERIFY(!ReplaceBabies(c, m_dir, 7, {}));
    QVERIFY(!LoadGarden(c, m_dir, 7, garden));
    QVERIFY(!LoadTeachers(c, m_dir, 7, teachers));
    QVERIFY(!LoadClasses(c, m_dir, 7, classes));
    QVERIFY(!LoadBabies(c, m_dir, 1, babies));
    // One entry from LoadLastUpdateTime plus ten from the calls on c gives 11 entries.
    QCOMPARE(errorLog(), QStringLiteral("UNKNOWN_ERROR[26]: file is not a database").repeated(11));
}

void TestLocalDb::lockedConfigFailsAfterTheTimeout()
{
    QVERIFY(CreateDatabase(m_dir));
    CDbConnection writer;
    writer.open(config());
    // writer holds a reserved lock with an uncommitted change to Auto.
    writer.runStatement(QStringLiteral("begin immediate transaction;"));
    writer.runStatement(QStringLiteral("update Login set Auto = '1'"));

    // Readers still get the last committed state without waiting.
    LoginSettings settings;
    QVERIFY(LoadLoginSettings(m_dir, settings));
    // The reader sees the committed 0, not the pending 1.
    QCOMPARE(settings.Auto, 0);

    // A 100 ms busy timeout makes each write give up quickly with SQLITE_BUSY, logged once per
    // call.
    CDbConnection c(100);
    c.open(config());
    QVERIFY(!SaveUserInfo(c, m_dir, makeUser(5, 7)));
    QVERIFY(!ReplaceClasses(c, m_dir, 7, {makeClass(1)}));
    QCOMPARE(errorLog(), QStringLiteral("SQLITE_BUSY[5]: database is locked").repeated(2));

    // Once the lock is gone the same connection works: nothing was left half done.
    writer.runStatement(QStringLiteral("rollback transaction;"));
    // After the rollback, the same connection writes; this shows the failed replace left no
    // transaction open.
    QVERIFY(SaveUserInfo(c, m_dir, makeUser(5, 7)));
    QCOMPARE(cli(QStringLiteral("select count(*) from UserInfo;")), QStringLiteral("1"));
}

void TestLocalDb::readOnlyConfigRefusesWrites()
{
    QVERIFY(CreateDatabase(m_dir));
    // Read-only for everyone. On Linux, the capability drop below also stops root from writing
    // through the mode; if the file still opens for writing, the test is skipped.
    QVERIFY(QFile::setPermissions(config(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
#ifdef __linux__
    WithoutDacOverride asOrdinaryUser;
#endif
    if (QFile(config()).open(QIODevice::ReadWrite))
        QSKIP("this user writes to read-only files");

    LoginSettings settings;
    QVERIFY(LoadLoginSettings(m_dir, settings));
    CDbConnection c;
    c.open(config());
    settings.Auto = 1;
    QVERIFY(!SaveLoginSettings(c, m_dir, settings));
    QVERIFY(!SaveGarden(c, m_dir, makeGarden(7)));
    // Both writes fail with code 1 and the read-only message, logged once each.
    QCOMPARE(errorLog(), QStringLiteral("SQLITE_ERROR[1]: attempt to write a readonly database").repeated(2));
    c.close();
    QVERIFY(LoadLoginSettings(m_dir, settings));
    // Reopening shows that the failed save did not change Auto.
    QCOMPARE(settings.Auto, 0);
}

QTEST_GUILESS_MAIN(TestLocalDb)
#include "test_local_db.moc"
