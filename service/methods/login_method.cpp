// "NewMasterLogin": the account, the garden's figures and, when it changed since the client's
// copy, the whole garden with its classes, teachers and children.
#include "service/methods/master_methods.h"
#include "service/methods/reply_builder.h"
#include "service/store/password_hash.h"
#include "service/store/time_text.h"

namespace service {
namespace {

const QString kRefused = QStringLiteral("用户名或密码错误");

QString refusal(const QString& text)
{
    return ReplyBuilder("T").text("L", QStringLiteral("0")).text("M", text).document();
}

bool gardenChangedSince(const QString& gardenUpdate, const QString& clientUpdate)
{
    const std::optional<QDateTime> client = parseTimeText(clientUpdate);
    const std::optional<QDateTime> garden = parseTimeText(gardenUpdate);
    return !client || !garden || *garden > *client;
}

void writeGarden(ReplyBuilder& reply, CDbConnection& db, const CDbQuery& garden, const QString& host)
{
    const int gardenId = garden.intColumn(QStringLiteral("id"));
    reply.open("G")
        .attribute("ID", gardenId)
        .attribute("N", garden.textColumn(QStringLiteral("name")))
        .attribute("W", garden.textColumn(QStringLiteral("web_url")))
        .attribute("UT", garden.intColumn(QStringLiteral("update_type")))
        .attribute("FN", garden.textColumn(QStringLiteral("ftp_user")))
        .attribute("FP", garden.textColumn(QStringLiteral("ftp_password")))
        .attribute("HH", host)
        .attribute("FH", host)
        .attribute("CN", garden.textColumn(QStringLiteral("city")))
        .attribute("S", garden.intColumn(QStringLiteral("state")))
        .attribute("MS", garden.intColumn(QStringLiteral("sms_total")))
        .attribute("SS", garden.intColumn(QStringLiteral("sms_sent")))
        .attribute("Tel", garden.textColumn(QStringLiteral("phone")))
        .attribute("LUT", garden.textColumn(QStringLiteral("last_update")))
        .attribute("Bold", garden.intColumn(QStringLiteral("bold")))
        .attribute("SN", garden.textColumn(QStringLiteral("short_name")));

    QList<int> classIds;
    for (CDbQuery c = db.runQuery(QStringLiteral("SELECT * FROM class WHERE garden_id = ? ORDER BY id"), {gardenId});
         !c.atEnd(); c.advance()) {
        classIds.append(c.intColumn(QStringLiteral("id")));
        reply.open("C")
            .attribute("Id", c.intColumn(QStringLiteral("id")))
            .attribute("N", c.textColumn(QStringLiteral("name")))
            .attribute("SN", c.textColumn(QStringLiteral("machine_num")))
            .attribute("MS", c.intColumn(QStringLiteral("sms_total")))
            .attribute("SS", c.intColumn(QStringLiteral("sms_sent")))
            .attribute("P", c.intColumn(QStringLiteral("is_photo")))
            .attribute("Q", c.intColumn(QStringLiteral("quality")))
            .close();
    }
    CDbQuery teachers = db.prepareStatement(QStringLiteral("SELECT * FROM teacher WHERE class_id = ? ORDER BY id"));
    for (int classId : classIds) {
        reply.open("CT").attribute("GCId", classId);
        for (teachers.execute({classId}); !teachers.atEnd(); teachers.advance())
            reply.open("T")
                .attribute("Id", teachers.intColumn(QStringLiteral("id")))
                .attribute("UN", teachers.textColumn(QStringLiteral("login")))
                .attribute("N", teachers.textColumn(QStringLiteral("name")))
                .attribute("M", teachers.textColumn(QStringLiteral("mobile")))
                .attribute("P", teachers.intColumn(QStringLiteral("is_photo")))
                .close();
        reply.close();
    }
    CDbQuery children = db.prepareStatement(QStringLiteral("SELECT * FROM child WHERE class_id = ? ORDER BY id"));
    for (int classId : classIds) {
        reply.open("CB").attribute("GCId", classId);
        for (children.execute({classId}); !children.atEnd(); children.advance())
            reply.open("B")
                .attribute("Id", children.intColumn(QStringLiteral("id")))
                .attribute("BN", children.textColumn(QStringLiteral("name")))
                .attribute("SN", children.intColumn(QStringLiteral("seat")))
                .attribute("S", children.intColumn(QStringLiteral("sex")))
                .attribute("B", children.textColumn(QStringLiteral("birthday")))
                .attribute("UF", children.intColumn(QStringLiteral("user_flag")))
                .attribute("M", children.textColumn(QStringLiteral("mobile")))
                .attribute("Fee", children.intColumn(QStringLiteral("fee")))
                .close();
        reply.close();
    }
    reply.close();
}

MethodResult login(ServiceContext& context, const MethodCall& call)
{
    ServiceStore::Session session = context.store.session();
    CDbConnection& db = session.db();
    const CDbQuery account =
        db.runQuery(QStringLiteral("SELECT * FROM account WHERE login = ?"), {call.value(QStringLiteral("uname"))});
    if (account.atEnd() ||
        !passwordMatches(call.value(QStringLiteral("spass")), account.textColumn(QStringLiteral("password_hash"))))
        return MethodResult::Value(refusal(kRefused));
    const CDbQuery garden = db.runQuery(QStringLiteral("SELECT * FROM garden WHERE id = ?"),
                                        {account.intColumn(QStringLiteral("garden_id"))});
    if (garden.atEnd())
        return MethodResult::Value(refusal(QStringLiteral("该账号所属的幼儿园不存在")));

    ReplyBuilder reply("T");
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
