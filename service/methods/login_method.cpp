// "NewMasterLogin": the account, the garden's figures and, when it changed since the client's
// copy, the whole garden with its classes, teachers and children.
#include "service/methods/master_methods.h"
#include "service/methods/reply_builder.h"
#include "service/store/password_hash.h"
#include "service/store/time_text.h"

namespace service {
namespace {

const QString kRefused = QStringLiteral("用户名或密码错误");

// Builds the failed sign-in reply: L is "0", where success sets "1", and M carries the given text.
QString refusal(const QString& text)
{
    return ReplyBuilder("T").text("L", QStringLiteral("0")).text("M", text).document();
}

// Any time that fails to parse, on either side, counts as a change. So a client with an empty or
// malformed lastupdatetime always gets the garden. Otherwise only a strictly later garden time
// does, and equal times send nothing.
bool gardenChangedSince(const QString& gardenUpdate, const QString& clientUpdate)
{
    const std::optional<QDateTime> client = parseTimeText(clientUpdate);
    const std::optional<QDateTime> garden = parseTimeText(gardenUpdate);
    return !client || !garden || *garden > *client;
}

// Reply attribute ← store column, read as text (SQLite writes numbers in decimal).
struct AttributeColumn {
    const char* attribute;
    const char* column;
};

void attributesFrom(ReplyBuilder& reply, const CDbQuery& row, std::initializer_list<AttributeColumn> columns)
{
    for (const AttributeColumn& c : columns)
        reply.attribute(QLatin1StringView(c.attribute), row.textColumn(QString::fromLatin1(c.column)));
}

// One group element per class (attribute GCId) holding one element per row of the statement.
void writeGroups(ReplyBuilder& reply, CDbConnection& db, const QList<int>& classIds, const char* group,
                 const char* item, const QString& sql, std::initializer_list<AttributeColumn> columns)
{
    // Prepared once and re-executed for each class id.
    CDbQuery rows = db.prepareStatement(sql);
    for (int classId : classIds) {
        // Every class gets its group element even when it has no rows. The client thus sees one
        // group per class, in the same order as the C elements.
        reply.open(QLatin1StringView(group)).attribute("GCId", classId);
        for (rows.execute({classId}); !rows.atEnd(); rows.advance()) {
            reply.open(QLatin1StringView(item));
            attributesFrom(reply, rows, columns);
            reply.close();
        }
        reply.close();
    }
}

void writeGarden(ReplyBuilder& reply, CDbConnection& db, const CDbQuery& garden, const QString& host)
{
    reply.open("G");
    attributesFrom(reply, garden, {{"ID", "id"}, {"N", "name"}, {"W", "web_url"}, {"UT", "update_type"},
                                   {"FN", "ftp_user"}, {"FP", "ftp_password"}});
    // Both host attributes take the service's public host, not a stored column.
    reply.attribute("HH", host).attribute("FH", host);
    attributesFrom(reply, garden, {{"CN", "city"}, {"S", "state"}, {"MS", "sms_total"}, {"SS", "sms_sent"},
                                   {"Tel", "phone"}, {"LUT", "last_update"}, {"Bold", "bold"}, {"SN", "short_name"}});

    // Class ids are collected while the C elements are written, so the teacher and child groups
    // below cover the same classes in the same id order.
    QList<int> classIds;
    for (CDbQuery c = db.runQuery(QStringLiteral("SELECT * FROM class WHERE garden_id = ? ORDER BY id"),
                                  {garden.intColumn(QStringLiteral("id"))});
         !c.atEnd(); c.advance()) {
        classIds.append(c.intColumn(QStringLiteral("id")));
        reply.open("C");
        attributesFrom(reply, c, {{"Id", "id"}, {"N", "name"}, {"SN", "machine_num"}, {"MS", "sms_total"},
                                  {"SS", "sms_sent"}, {"P", "is_photo"}, {"Q", "quality"}});
        reply.close();
    }
    writeGroups(reply, db, classIds, "CT", "T", QStringLiteral("SELECT * FROM teacher WHERE class_id = ? ORDER BY id"),
                {{"Id", "id"}, {"UN", "login"}, {"N", "name"}, {"M", "mobile"}, {"P", "is_photo"}});
    writeGroups(reply, db, classIds, "CB", "B", QStringLiteral("SELECT * FROM child WHERE class_id = ? ORDER BY id"),
                {{"Id", "id"}, {"BN", "name"}, {"SN", "seat"}, {"S", "sex"}, {"B", "birthday"}, {"UF", "user_flag"},
                 {"M", "mobile"}, {"Fee", "fee"}});
    reply.close();
}

MethodResult login(ServiceContext& context, const MethodCall& call)
{
    // db refers into this session, so the session is kept for the whole method while the queries
    // use it.
    ServiceStore::Session session = context.store.session();
    CDbConnection& db = session.db();
    const CDbQuery account =
        db.runQuery(QStringLiteral("SELECT * FROM account WHERE login = ?"), {call.value(QStringLiteral("uname"))});
    // An unknown login and a wrong password get the same refusal, so the reply does not say which
    // of the two failed.
    if (account.atEnd() ||
        !passwordMatches(call.value(QStringLiteral("spass")), account.textColumn(QStringLiteral("password_hash"))))
        return MethodResult::Value(refusal(kRefused));
    const CDbQuery garden = db.runQuery(QStringLiteral("SELECT * FROM garden WHERE id = ?"),
                                        {account.intColumn(QStringLiteral("garden_id"))});
    // An account whose garden row is gone gets its own refusal text.
    if (garden.atEnd())
        return MethodResult::Value(refusal(QStringLiteral("该账号所属的幼儿园不存在")));

    ReplyBuilder reply("T");
    // Counts and ids go out as decimal text. V holds a single region element whose v and lv both
    // carry the server version.
    reply.text("L", QStringLiteral("1"))
        .text("F", context.publicHost)
        .text("C", account.textColumn(QStringLiteral("active_code")))
        .text("N", account.textColumn(QStringLiteral("name")))
        .text("MS", QString::number(garden.intColumn(QStringLiteral("sms_total"))))
        .text("S", QString::number(garden.intColumn(QStringLiteral("sms_sent"))))
        .text("GID", QString::number(garden.intColumn(QStringLiteral("id"))))
        .open("V")
        .open("region")
        .attribute("v", context.serverVersion)
        .attribute("lv", context.serverVersion)
        .close()
        .close()
        .text("UID", QString::number(account.intColumn(QStringLiteral("id"))))
        .text("Flag", QString::number(account.intColumn(QStringLiteral("user_type"))));
    // The garden subtree is appended only when gardenChangedSince says so; otherwise the reply
    // ends after Flag.
    if (gardenChangedSince(garden.textColumn(QStringLiteral("last_update")),
                           call.value(QStringLiteral("lastupdatetime"))))
        writeGarden(reply, db, garden, context.publicHost);
    return MethodResult::Value(reply.document());
}

}  // namespace

void addLoginMethod(SoapFrontEnd& soap, ServiceContext& context)
{
    addContextMethod(soap, context, kMasterServicePath, QStringLiteral("NewMasterLogin"),
                     {QStringLiteral("uname"), QStringLiteral("spass"), QStringLiteral("lastupdatetime")}, login);
}

}  // namespace service
