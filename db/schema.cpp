/*
 * Creates and upgrades the config database that the stores use. CreateDatabase runs a fixed list
 * of DDL statements one by one on a fresh connection. UpgradeDatabase inspects sqlite_master and
 * adds only what an older file lacks. Both run inside guarded with programDirectory as the log
 * directory. A failure is logged there and returned as a SchemaOutcome carrying a message; success
 * returns a default-constructed one.
 */
#include "db/schema.h"

#include "db/operation.h"

namespace {

// In creation order: each table with its indexes (and the Login row after the Login table).
constexpr const char16_t* kCreateStatements[] = {
    u"CREATE TABLE GardenInfo (GardenId integer PRIMARY KEY default -1, GName varchar default '', "
    u"GGWebUrl varchar default '', UpdateType integer default 0, CityName varchar default '', "
    u"GardenState integer default 0, MessTotal integer default 0, MessHasSend integer default 0, "
    u"Phone varchar default '', LastUpdateTime varchar default '', ShortGardenName varchar default '', "
    u"Bold integer default 0, FTP_User varchar default '', FTP_Psw varchar default '', "
    u"FTP_Domain varchar default '', Http_Domain varchar default '', E1 varchar default '', "
    u"E2 varchar default '');",
    u"create index GardenInfo_gardenid_index on GardenInfo(GardenId);",

    u"CREATE TABLE Login (UseProxy varchar default '0', ProxyAdd varchar default '', "
    u"ProxyPort varchar default '', ProxyUser varchar default '', ProxyPassword varchar default '', "
    u"LastLoginUserId varchar default '0', Auto varchar default '0', E1 varchar default '', "
    u"E2 varchar default '');",
    u"insert into Login (UseProxy,Auto ) VALUES  ('0', '0')",

    u"CREATE TABLE UserInfo (userid integer PRIMARY KEY default -1, user varchar default '', "
    u"psw varchar default '', ActiveCode varchar default '', username varchar default '', "
    u"GardenId integer default -1, MessTotal integer default -1, MessSend integer default -1, "
    u"user_type integer default 0);",
    u"create index UserInfo_userid_index on UserInfo(userid);",
    u"create index UserInfo_gardenid_index on UserInfo(GardenId);",

    u"CREATE TABLE ClassInfo (ClassId integer PRIMARY KEY default -1, GardenId integer default -1, "
    u"ClassName varchar default '', MachineNum varchar default '', MessTotal integer default 0, "
    u"MessHasSend integer default 0, IsPhoto integer default 0, Quality integer default 0, "
    u"E1 varchar default '', E2 varchar default '');",
    u"create index ClassInfo_classid_index on ClassInfo(ClassId);",
    u"create index ClassInfo_gardenid_index on ClassInfo(GardenId);",

    u"CREATE TABLE BabyInfo (BabyId integer PRIMARY KEY default -1, ClassId integer default -1, "
    u"GardenId integer default -1, BabyName varchar default '', BabyMarchineNum varchar default '', "
    u"Sex integer default 0, Birthday varchar default '', UserFlag integer default 0, "
    u"Mobile varchar default '', Free integer default 0, E1 varchar default '', E2 varchar default '');",
    u"create index BabyInfo_babyid_index on BabyInfo(BabyId);",
    u"create index BabyInfo_classid_index on BabyInfo(ClassId);",

    u"CREATE TABLE TeacherInfo (TeacherId integer PRIMARY KEY default -1, ClassId integer default -1, "
    u"GardenId integer default -1, User varchar default '', Name varchar default '', "
    u"Mobile varchar default '', IsPhoto integer default 0, E1 varchar default '', E2 varchar default '');",
    u"create index TeacherInfo_teacherid_index on TeacherInfo(TeacherId);",
    u"create index TeacherInfo_gardenid_index on TeacherInfo(GardenId);",

    u"CREATE TABLE MsgInfo (MsgId integer default 0, GardenId integer default 0, msginfo varchar default '', "
    u"intime varchar default '', issms integer default 0, att varchar default '', stype integer default 3, "
    u"HttpHost varchar default '', new integer default 1, del integer default 0, E1 varchar default '', "
    u"E2 varchar default '');",
    u"create index MsgInfo_gardenid_index on MsgInfo(GardenId,intime);",
    u"create index MsgInfo_gardenid2_index on MsgInfo(GardenId,intime,MsgId);",

    u"CREATE TABLE MsgRelation (MsgId integer default 0, sendid integer default -1, "
    u"SendName varchar default '', Rvid integer default -1, RvName varchar default '', "
    u"E1 varchar default '', E2 varchar default '');",
    u"create index MsgRelation_gardenid_index1 on MsgRelation(MsgId);",
    u"create index MsgRelation_gardenid_index2 on MsgRelation(sendid);",
};

}  // namespace

// This is plain concatenation, so programDirectory must end with a separator: "C:/app/" gives
// "C:/app/config", while "C:/app" gives "C:/appconfig".
QString ConfigPath(const QString& programDirectory)
{
    return programDirectory + QLatin1String("config");
}

SchemaOutcome CreateDatabase(const QString& programDirectory)
{
    // The statements run without a transaction. When one fails, for example a CREATE TABLE on a
    // file that already has that table, the earlier ones stay done and the later ones never run.
    const bool created = db_detail::guarded(programDirectory, [&] {
        CDbConnection connection;
        db_detail::openConfig(connection, programDirectory);
        for (const char16_t* statement : kCreateStatements)
            connection.runStatement(QString::fromUtf16(statement));
        // Reached only when every statement succeeded; on an exception this close is skipped.
        connection.close();
    });
    // The text is the outcome's only content; the logged CDbException carries the database's own
    // message.
    if (!created)
        return {QStringLiteral("创建配置文件config失败")};
    return {};
}

SchemaOutcome UpgradeDatabase(const QString& programDirectory)
{
    // Each step checks before it changes, so running the upgrade on an already upgraded database
    // changes nothing and succeeds.
    const bool upgraded = db_detail::guarded(programDirectory, [&] {
        CDbConnection connection;
        db_detail::openConfig(connection, programDirectory);
        // LIKE matches user_type anywhere in UserInfo's stored CREATE text, case-insensitively for
        // ASCII. After ALTER TABLE ADD, SQLite's stored text includes the new column, so the next
        // run skips the change.
        CDbQuery found = connection.runQuery(
            QStringLiteral("SELECT * FROM sqlite_master where name = 'UserInfo' and sql like '%user_type%'"));
        const bool hasUserType = !found.atEnd();
        found.finalize();
        // A database with no UserInfo table also lands here; the ALTER then fails and the upgrade
        // is reported as failed.
        if (!hasUserType)
            connection.runStatement(QStringLiteral("ALTER TABLE UserInfo ADD user_type integer default 0 "));
        // Storing fetched messages looks each MsgId up; without this index every lookup reads the table.
        CDbQuery messages = connection.runQuery(
            QStringLiteral("SELECT * FROM sqlite_master where type = 'table' and name = 'MsgInfo'"));
        const bool hasMessages = !messages.atEnd();
        messages.finalize();
        // The index is created only when MsgInfo exists, since creating an index on a missing
        // table fails; "if not exists" keeps a second run from failing.
        if (hasMessages)
            connection.runStatement(
                QStringLiteral("create index if not exists MsgInfo_msgid_index on MsgInfo(MsgId);"));
        connection.close();
    });
    if (!upgraded)
        return {QStringLiteral("更新数据库字段失败")};
    return {};
}
