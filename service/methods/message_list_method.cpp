// "GetAllMessageListXml2": every message of the window that the user sent or received, with all
// of its receivers.
#include "service/methods/master_methods.h"
#include "service/methods/reply_builder.h"
#include "service/store/time_text.h"

namespace service {
namespace {

MethodResult listMessages(ServiceContext& context, const MethodCall& call)
{
    // All three parameters are parsed before any check, and the id is checked first. A bad userid
    // is therefore reported even when the times are bad too.
    bool idOk = false;
    const int userId = call.value(QStringLiteral("userid")).trimmed().toInt(&idOk);
    const std::optional<QDateTime> start = parseTimeText(call.value(QStringLiteral("start")));
    const std::optional<QDateTime> end = parseTimeText(call.value(QStringLiteral("end")));
    if (!idOk)
        return MethodResult::Fault(QStringLiteral("userid is not a number."));
    if (!start || !end)
        return MethodResult::Fault(QStringLiteral("start and end must be times like 2024-05-01T00:00:00."));

    ServiceStore::Session session = context.store.session();
    CDbConnection& db = session.db();
    // Prepared once and re-executed for each message.
    CDbQuery receivers = db.prepareStatement(QStringLiteral(
        "SELECT receiver_id, receiver_name FROM receiver WHERE message_id = ? ORDER BY position"));
    ReplyBuilder reply("REGION");
    // The window is half-open: from start inclusive to end exclusive, compared as the text
    // timeText produces. A message the user both sent and received appears once, because the
    // receiver test is a subquery. Rows come oldest first, with id breaking ties.
    for (CDbQuery m = db.runQuery(
             QStringLiteral("SELECT * FROM message WHERE in_time >= ? AND in_time < ? AND (sender_id = ? OR id IN "
                            "(SELECT message_id FROM receiver WHERE receiver_id = ?)) ORDER BY in_time, id"),
             {timeText(*start), timeText(*end), userId, userId});
         !m.atEnd(); m.advance()) {
        const int id = m.intColumn(QStringLiteral("id"));
        QStringList ids;
        QStringList names;
        // Receivers come in position order. Ids are joined with commas and names with semicolons,
        // so a message without receivers gives two empty strings.
        for (receivers.execute({id}); !receivers.atEnd(); receivers.advance()) {
            ids.append(QString::number(receivers.intColumn(QStringLiteral("receiver_id"))));
            names.append(receivers.textColumn(QStringLiteral("receiver_name")));
        }
        reply.open("row")
            .text("MsgId", QString::number(id))
            .text("InTime", replyTimeText(m.textColumn(QStringLiteral("in_time"))))
            .text("MsgInfo", m.textColumn(QStringLiteral("text")))
            .text("IsSms", QString::number(m.intColumn(QStringLiteral("is_sms"))))
            .text("Att", m.textColumn(QStringLiteral("att")))
            .text("sType", QString::number(m.intColumn(QStringLiteral("stype"))))
            .text("HttpHost", context.publicHost)
            .text("SendId", QString::number(m.intColumn(QStringLiteral("sender_id"))))
            .text("SendName", m.textColumn(QStringLiteral("sender_name")))
            .text("RvId", ids.join(u','))
            .text("RvName", names.join(u';'))
            .close();
    }
    return MethodResult::Value(reply.document());
}

}  // namespace

void addMessageListMethod(SoapFrontEnd& soap, ServiceContext& context)
{
    addContextMethod(soap, context, kMasterServicePath, QStringLiteral("GetAllMessageListXml2"),
                     {QStringLiteral("userid"), QStringLiteral("start"), QStringLiteral("end")}, listMessages);
}

}  // namespace service
