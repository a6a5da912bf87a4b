// The login reply: what is stored and what the shared lists hold, for good, refused, local and
// hostile replies.
#include "config_reader.h"
#include "core/login/login_reply.h"
#include "db/schema.h"
#include "login_replies.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace login_replies;

namespace {

// Ids are collected in the order ClassList holds them, so comparing against a sorted list also
// checks the sorting.
QList<int> classIds(const session::SessionData& s)
{
    QList<int> ids;
    for (const ClassInfo& c : s.ClassList)
        ids << c.ClassId;
    return ids;
}

QList<int> teacherIds(const session::SessionData& s)
{
    QList<int> ids;
    for (const TeacherInfo& t : s.TeacherList)
        ids << t.TeacherId;
    return ids;
}

// Same as above for the children held by one class.
QList<int> babyIds(const ClassInfo& c)
{
    QList<int> ids;
    for (const BabyInfo& b : c.babies)
        ids << b.BabyId;
    return ids;
}

// Reads error.log from the directory as UTF-16 text. A missing file gives an empty string, and a
// file without the FF FE mark gives a marker text so the comparison fails visibly. The two mark
// bytes are skipped, and an odd trailing byte is dropped by the division.
QString errorLog(const QString& dir)
{
    QFile f(dir + QStringLiteral("error.log"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<no byte-order mark>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

}  // namespace

class TestLoginReply : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    // Session state that ProcessLoginReply reads and fills; init rebuilds it before each test.
    session::SessionData s_;
    QString dir_;

    QStringList rows(const QString& sql) const { return configRows(dir_, sql); }
    // Row count of a table taken from the first result. If there is no result, value(0) gives an
    // empty string, which converts to 0.
    int count(const char* table) const
    {
        return rows(QStringLiteral("select count(*) as r from %1").arg(QLatin1String(table))).value(0).toInt();
    }
    bool process(const QString& reply, QString& error) { return ProcessLoginReply(reply, error, s_); }

private slots:
    // A fresh temporary directory and database for every test, so all tables start empty. dir_
    // ends with a slash because paths are later built by plain concatenation, as in dir_ +
    // "config".
    void init()
    {
        tmp_ = std::make_unique<QTemporaryDir>();
        dir_ = tmp_->path() + QLatin1Char('/');
        QVERIFY(CreateDatabase(dir_));
        // The session is reset to defaults, then given an account, proxy values and
        // RememberPassword. The tests then check which of these reach the database.
        s_ = session::SessionData{};
        session::resetDefaults(s_);
        s_.ProgramDirectory = dir_;
        s_.CurrentUser.user = QStringLiteral("wang");
        s_.CurrentUser.psw = QStringLiteral("pw-123");
        s_.UseProxy = 3;
        s_.ProxyAdd = QStringLiteral("proxy.example");
        s_.ProxyPort = QStringLiteral("1080");
        s_.ProxyUser = QStringLiteral("pu");
        s_.ProxyPassword = QStringLiteral("proxy-secret");
        s_.RememberPassword = 1;
    }

    void goodReplyStoresEverything()
    {
        QString error;
        QVERIFY2(process(goodReply(), error), qPrintable(error));
        QCOMPARE(s_.FileHost, QStringLiteral("files.example:8080"));
        QCOMPARE(s_.ServerVersion, QStringLiteral("2.1.0.0"));
        QCOMPARE(s_.CurrentUser.userid, 501);
        QCOMPARE(s_.CurrentUser.displayName, QStringLiteral("王园长"));
        QCOMPARE(s_.CurrentGarden.GName, QStringLiteral("阳光幼儿园"));

        // Each expected row is one string of fields joined by '|', so a single comparison covers
        // every column and its order. Two adjacent bars mean an empty column, as with psw here.
        QCOMPARE(rows("select userid||'|'||user||'|'||psw||'|'||ActiveCode||'|'||GardenId||'|'||MessTotal||'|'||"
                      "MessSend||'|'||user_type as r from UserInfo"),
                 QStringList{"501|wang||ACT-9|77|500|12|2"});
        QCOMPARE(rows("select GardenId||'|'||GName||'|'||GGWebUrl||'|'||UpdateType||'|'||CityName||'|'||GardenState||'|'||"
                      "MessTotal||'|'||MessHasSend||'|'||Phone||'|'||LastUpdateTime||'|'||ShortGardenName||'|'||Bold||'|'||"
                      "FTP_User||'|'||FTP_Psw||'|'||FTP_Domain||'|'||Http_Domain as r from GardenInfo"),
                 QStringList{"77|阳光幼儿园|http://garden.example|1|杭州|1|1000|20|0571-1234|2024-05-06T07:08:09|阳光|1|"
                             "ftpuser||ftp.example|http.example"});
        QCOMPARE(rows("select ClassId||'|'||GardenId||'|'||ClassName||'|'||MachineNum||'|'||MessTotal||'|'||MessHasSend||'|'||"
                      "IsPhoto||'|'||Quality as r from ClassInfo order by ClassId"),
                 (QStringList{"10|77|小一班|0312|11|1|0|2", "20|77|大一班|0320|10|2|1|3"}));
        QCOMPARE(rows("select TeacherId||'|'||ClassId||'|'||GardenId||'|'||User||'|'||Name||'|'||Mobile||'|'||IsPhoto as r "
                      "from TeacherInfo order by TeacherId"),
                 (QStringList{"3|20|77|t3|张老师|13900000003|0", "9|10|77|t9|李老师|13900000009|1"}));
        QCOMPARE(rows("select BabyId||'|'||ClassId||'|'||GardenId||'|'||BabyName||'|'||BabyMarchineNum||'|'||Sex||'|'||"
                      "Birthday||'|'||UserFlag||'|'||Mobile||'|'||Free as r from BabyInfo order by BabyId"),
                 (QStringList{"100|10|77|小明|031207|1|2019-03-04|0|13800000100|0",
                              "200|20|77|小刚|032001|1|2018-05-06|1|13800000200|0",
                              "300|10|77|小红|031212|0|2019-01-02|1|13800000300|1"}));
        // proxy values and the last account; passwords never reach the database
        QCOMPARE(rows("select UseProxy||'|'||ProxyAdd||'|'||ProxyPort||'|'||ProxyUser||'|'||ProxyPassword||'|'||"
                      "LastLoginUserId||'|'||Auto as r from Login"),
                 QStringList{"3|proxy.example|1080|pu||501|1"});

        // the shared lists come sorted by id, whatever the reply's order
        QCOMPARE(classIds(s_), (QList<int>{10, 20}));
        QCOMPARE(teacherIds(s_), (QList<int>{3, 9}));
        QCOMPARE(babyIds(s_.ClassList[0]), (QList<int>{100, 300}));
        QCOMPARE(babyIds(s_.ClassList[1]), QList<int>{200});
        // The machine number keeps its leading zero, so it is handled as text, not as a number.
        QCOMPARE(s_.ClassList[0].babies[0].BabyMarchineNum, QStringLiteral("031207"));
        // The FTP password is not kept in the session either, only an empty value.
        QVERIFY(s_.CurrentGarden.FTP_Psw.isEmpty());
    }

    // Flag sets user_type in both the session and UserInfo: 0 becomes 4, and the other values
    // shown pass through unchanged.
    void flagSetsUserType_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("userType");
        QTest::newRow("0 means 4") << "0" << 4;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("32") << "32" << 32;
    }
    void flagSetsUserType()
    {
        QFETCH(QString, flag);
        QFETCH(int, userType);
        QString error;
        QVERIFY2(process(goodReply(flag), error), qPrintable(error));
        QCOMPARE(s_.CurrentUser.user_type, userType);
        QCOMPARE(rows("select user_type as r from UserInfo"), QStringList{QString::number(userType)});
    }

    void userDataIsSearchedForwardOnly()
    {
        // UID before GID is passed over by the forward search and keeps the earlier value
        s_.CurrentUser.userid = 8;
        QString error;
        QVERIFY2(process(reply("<L>1</L><UID>9</UID><GID>5</GID><Flag>1</Flag>"), error), qPrintable(error));
        // GID and Flag are still found after UID was passed over, so each search resumes from the
        // position where the previous one matched.
        QCOMPARE(s_.CurrentUser.GardenId, 5);
        QCOMPARE(s_.CurrentUser.userid, 8);
        QCOMPARE(s_.CurrentUser.user_type, 1);
    }

    // An L value other than 1 is a refusal. M is used as the message only when it comes after L,
    // so the second row expects an empty error, and in the third a garden element is ignored.
    void refusedLoginStoresNothing_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("message");
        QTest::newRow("L 0 with M") << "<L>0</L><M>用户名或密码错误</M><UID>5</UID>" << "用户名或密码错误";
        QTest::newRow("M before L is not read") << "<M>before</M><L>0</L><UID>5</UID>" << "";
        QTest::newRow("L 2 without M") << "<L>2</L><G ID=\"1\"/>" << "";
    }
    void refusedLoginStoresNothing()
    {
        QFETCH(QString, children);
        QFETCH(QString, message);
        // error starts as "stale" to show that a refusal always overwrites it, with an empty
        // string when no M follows L.
        QString error = QStringLiteral("stale");
        QVERIFY(!process(reply(children), error));
        QCOMPARE(error, message);
        for (const char* table : {"UserInfo", "GardenInfo", "ClassInfo", "TeacherInfo", "BabyInfo"})
            QCOMPARE(count(table), 0);
        // LastLoginUserId stays at 0, the value the fresh database holds.
        QCOMPARE(rows("select LastLoginUserId as r from Login"), QStringList{"0"});
    }

    // Covers replies that either do not parse or whose root is not the one the reader expects:
    // another root, plain text, an unclosed element, and an empty string.
    void replyWithoutRootIsLogged_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("other root") << "<R><L>1</L></R>";
        QTest::newRow("not xml") << "Server Error";
        QTest::newRow("broken") << "<T><L>1</L>";
        QTest::newRow("empty") << "";
    }
    void replyWithoutRootIsLogged()
    {
        QFETCH(QString, reply);
        QString error;
        QVERIFY(!process(reply, error));
        // The error is a fixed prefix ending in CRLF, followed by the raw reply unchanged.
        const QString expected = QStringLiteral("返回信息不正确,详细信息：\r\n") + reply;
        QCOMPARE(error, expected);
        // The same reply is processed twice to show that error.log is appended to, not rewritten.
        QVERIFY(!process(reply, error));
        QCOMPARE(errorLog(dir_), expected + expected);  // entries joined, no separators
        QCOMPARE(count("UserInfo"), 0);
    }

    // A reply without a garden element leaves the stored tables as they were and fills the session
    // from them. The session lists and garden are cleared first, so anything found there
    // afterwards must have come from the database.
    void withoutGardenTheLocalCopyIsLoaded()
    {
        QString error;
        QVERIFY2(process(goodReply(), error), qPrintable(error));
        const QStringList before = rows("select group_concat(BabyId||BabyName) as r from BabyInfo");
        s_.ClassList.clear();
        s_.TeacherList.clear();
        s_.CurrentGarden = GardenInfo{};
        QVERIFY2(process(replyWithoutGarden(), error), qPrintable(error));
        QCOMPARE(rows("select group_concat(BabyId||BabyName) as r from BabyInfo"), before);
        QCOMPARE(s_.CurrentGarden.GName, QStringLiteral("阳光幼儿园"));
        QCOMPARE(classIds(s_), (QList<int>{10, 20}));
        QCOMPARE(teacherIds(s_), (QList<int>{3, 9}));
        QCOMPARE(babyIds(s_.ClassList[0]), (QList<int>{100, 300}));
        // The first class's second child carries 300's machine number, so the list loaded from the
        // database is sorted by id too.
        QCOMPARE(s_.ClassList[0].babies[1].BabyMarchineNum, QStringLiteral("031212"));
    }

    // The reply has no file host, so the value comes from file_host in server.ini, with :80 added
    // because it names no port. The left-over session value must not survive.
    void missingFileHostFallsBackToTheDefault()
    {
        s_.FileHost = QStringLiteral("left-over:1");
        QFile ini(dir_ + "server.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\nfile_host=files.default\n");
        ini.close();
        QString error;
        QVERIFY2(process(reply("<L>1</L><UID>3</UID>"), error), qPrintable(error));
        QCOMPARE(s_.FileHost, QStringLiteral("files.default:80"));
    }

    // Names holding quotes, a semicolon and comment markers are HTML-escaped so the XML still
    // parses. They must come back unchanged from the database, and BabyInfo still holding 3 rows
    // shows that no statement ran from the text.
    void sqlTextIsStoredVerbatim()
    {
        const QString evil = QStringLiteral("x'); DROP TABLE BabyInfo; --\"<>&");
        const QString escaped = evil.toHtmlEscaped();
        QString r = goodReply();
        for (const char* name : {"王园长", "阳光幼儿园", "小一班", "李老师", "小明", "ACT-9", "0571-1234"})
            r.replace(QString::fromUtf8(name), escaped);
        QString error;
        QVERIFY2(process(r, error), qPrintable(error));
        QCOMPARE(rows("select BabyName as r from BabyInfo where BabyId=100"), QStringList{evil});
        QCOMPARE(rows("select GName as r from GardenInfo"), QStringList{evil});
        QCOMPARE(rows("select ActiveCode as r from UserInfo"), QStringList{evil});
        QCOMPARE(rows("select Name as r from TeacherInfo where TeacherId=9"), QStringList{evil});
        QCOMPARE(count("BabyInfo"), 3);
    }

    // Each row swaps one piece of the good reply for malformed text. It gives the expected message
    // and how many user, garden and class rows earlier steps had already stored. For example, a
    // bad class id leaves 1 user and 1 garden but no classes.
    void badNumbersStopTheirStep_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("gardens");
        QTest::addColumn<int>("classes");
        QTest::newRow("user id") << "<UID>501</UID>" << "<UID>5x</UID>" << "处理用户信息出错" << 0 << 0 << 0;
        QTest::newRow("flag") << "<Flag>2</Flag>" << "<Flag>1 OR 1=1</Flag>" << "处理用户信息出错" << 0 << 0 << 0;
        QTest::newRow("garden id") << "G ID=\"77\"" << "G ID=\"77;--\"" << "处理幼儿园信息出错" << 1 << 0 << 0;
        QTest::newRow("class id") << "C Id=\"20\"" << "C Id=\"2O\"" << "处理班级信息出错" << 1 << 1 << 0;
        // Bad teacher, child or seat values all give the teacher-step message with both classes
        // stored, so children are handled within that step.
        QTest::newRow("teacher id") << "T Id=\"9\"" << "T Id=\"nine\"" << "处理老师信息出错" << 1 << 1 << 2;
        QTest::newRow("child id") << "B Id=\"100\"" << "B Id=\"1e2\"" << "处理老师信息出错" << 1 << 1 << 2;
        QTest::newRow("seat") << "SN=\"7\"" << "SN=\"7'\"" << "处理老师信息出错" << 1 << 1 << 2;
        // Turning class 20 into a second class 10 makes a duplicate id, which fails the class step
        // just like a malformed id.
        QTest::newRow("duplicate class") << "C Id=\"20\"" << "C Id=\"10\"" << "处理班级信息出错" << 1 << 1 << 0;
        // A number far beyond the int range fails the user step the same way text does.
        QTest::newRow("too large") << "<GID>77</GID>" << "<GID>99999999999999999999</GID>" << "处理用户信息出错" << 0 << 0 << 0;
    }
    void badNumbersStopTheirStep()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QString r = goodReply();
        QVERIFY(r.contains(from));
        // Only the first occurrence is replaced, through indexOf. replace(from, to) would change
        // every match.
        r.replace(r.indexOf(from), from.size(), to);
        QString error;
        QVERIFY(!process(r, error));
        QCOMPARE(error, message);
        QTEST(count("UserInfo"), "users");
        QTEST(count("GardenInfo"), "gardens");
        QTEST(count("ClassInfo"), "classes");
        // Whichever step fails, no child row and no last-login id are stored.
        QCOMPARE(count("BabyInfo"), 0);
        QCOMPARE(rows("select LastLoginUserId as r from Login"), QStringList{"0"});
    }

    // Absent attributes are stored as empty text, and absent ids as 0. The child's machine number
    // reads as 0, not as an empty string.
    void missingAttributesReadAsEmpty()
    {
        QString error;
        QVERIFY2(process(reply("<L>1</L><GID>4</GID><UID>6</UID><G><C/><CB GCId=\"0\"><B/></CB></G>"), error),
                 qPrintable(error));
        QCOMPARE(rows("select GardenId||'|'||GName as r from GardenInfo"), QStringList{"0|"});
        QCOMPARE(rows("select ClassId||'|'||ClassName as r from ClassInfo"), QStringList{"0|"});
        QCOMPARE(rows("select BabyId||'|'||BabyMarchineNum as r from BabyInfo"), QStringList{"0|0"});
    }

    // Builds 50 classes, each with 400 children listed by descending id. Child ids are class*1000
    // + 1..400, and seats cycle through 0..39. Class 50 therefore lists 50400 down to 50001, the
    // session must hold them ascending, and 50 × 400 gives 20000 rows.
    void largeGardenIsStored()
    {
        QString classes;
        QString children;
        for (int c = 1; c <= 50; ++c) {
            classes += QStringLiteral("<C Id=\"%1\" N=\"班%1\" SN=\"%2\"/>").arg(c).arg(1000 + c);
            children += QStringLiteral("<CB GCId=\"%1\">").arg(c);
            for (int b = 400; b >= 1; --b)
                children += QStringLiteral("<B Id=\"%1\" BN=\"孩子%1\" SN=\"%2\"/>").arg(c * 1000 + b).arg(b % 40);
            children += QStringLiteral("</CB>");
        }
        const QString big = reply("<L>1</L><GID>1</GID><UID>2</UID><G ID=\"1\">" + classes + children + "</G>");
        // Confirms the reply really exceeds half a million characters, so that size is tested
        // rather than assumed.
        QVERIFY(big.size() > 500000);
        QString error;
        QVERIFY2(process(big, error), qPrintable(error));
        QCOMPARE(count("BabyInfo"), 20000);
        QCOMPARE(s_.ClassList.size(), 50);
        QCOMPARE(s_.ClassList[49].babies.first().BabyId, 50001);
        QCOMPARE(s_.ClassList[49].babies.last().BabyId, 50400);
    }

    // A folder in place of the config file makes opening the database fail. The stale error text
    // is then replaced by an empty one.
    void missingDatabaseFailsWithoutText()
    {
        QVERIFY(QFile::remove(dir_ + "config"));
        QVERIFY(QDir().mkpath(dir_ + "config"));  // a folder where the file should be
        QString error = QStringLiteral("stale");
        QVERIFY(!process(goodReply(), error));
        QCOMPARE(error, QString());
    }
};

QTEST_GUILESS_MAIN(TestLoginReply)
#include "test_login_reply.moc"
