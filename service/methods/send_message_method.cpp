// "NewMasterSendMsg": stores a principal's message for its receivers. Answers "0" for a document
// that cannot be sent, "-1" when the garden's SMS quota would be exceeded, "-2" when the store
// fails, else the new message id.
#include "db/db_transaction.h"
#include "service/methods/master_methods.h"
#include "service/methods/send_request.h"
#include "service/store/message_kind.h"
#include "service/store/time_text.h"

namespace service {
namespace {

const QString kRefused = QStringLiteral("0");
const QString kQuotaUsedUp = QStringLiteral("-1");
const QString kInternalError = QStringLiteral("-2");

QString store(CDbConnection& db, const SendRequest& request)
{
    CDbTransaction transaction(db);
    CDbQuery sender = db.runQuery(QStringLiteral("SELECT name FROM account WHERE id = ? AND garden_id = ?"),
                                  {request.senderId, request.gardenId});
    CDbQuery garden = db.runQuery(QStringLiteral("SELECT sms_total, sms_sent FROM garden WHERE id = ?"),
                                  {request.gardenId});
    if (sender.atEnd() || garden.atEnd())
        return kRefused;
    const QString senderName = sender.textColumn(QStringLiteral("name"));
    const int smsTotal = garden.intColumn(QStringLiteral("sms_total"));
    const int smsSent = garden.intColumn(QStringLiteral("sms_sent"));
    sender.finalize();
    garden.finalize();

    // the receivers must be children (or teachers) of the sender's garden
    CDbQuery lookup = db.prepareStatement(request.audience == 1
                                              ? QStringLiteral("SELECT name FROM child WHERE id = ? AND garden_id = ?")
                                              : QStringLiteral("SELECT name FROM teacher WHERE id = ? AND garden_id = ?"));
    QStringList names;
    for (int id : request.receiverIds) {
        lookup.execute({id, request.gardenId});
        if (lookup.atEnd())
            return kRefused;
        names.append(lookup.textColumn(QStringLiteral("name")));
    }
    lookup.finalize();

    if (request.sms) {
        const int sent = smsSent + int(request.receiverIds.size());
        if (sent > smsTotal)
            return kQuotaUsedUp;
        db.runStatement(QStringLiteral("UPDATE garden SET sms_sent = ? WHERE id = ?"), {sent, request.gardenId});
    }
    const MessageKind kind = request.audience == 1 ? MessageKind::ToFamilies : MessageKind::ToTeachers;
    CDbQuery added = db.runQuery(
        QStringLiteral("INSERT INTO message (garden_id, sender_id, sender_name, text, in_time, is_sms, att, stype) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {request.gardenId, request.senderId, senderName, request.text,
         timeText(request.sendTime.value_or(QDateTime::currentDateTime())), int(request.sms), request.attachments,
         int(kind)});
    const int id = added.intColumn(QStringLiteral("id"));
    added.finalize();
    CDbQuery addReceiver = db.prepareStatement(QStringLiteral(
        "INSERT INTO receiver (message_id, position, receiver_id, receiver_name) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < request.receiverIds.size(); ++i)
        addReceiver.execute({id, i, request.receiverIds[i], names[i]});
    addReceiver.finalize();
    transaction.commit();
    return QString::number(id);
}

MethodResult sendMessage(ServiceContext& context, const MethodCall& call)
{
    const std::optional<SendRequest> request = parseSendRequest(call.value(QStringLiteral("xml")));
    if (!request)
        return MethodResult::Value(kRefused);
    try {
        ServiceStore::Session session = context.store.session();
        return MethodResult::Value(store(session.db(), *request));
    } catch (const CDbException&) {
        return MethodResult::Value(kInternalError);
    }
}

}  // namespace

void addSendMessageMethod(SoapFrontEnd& soap, ServiceContext& context)
{
    addContextMethod(soap, context, kMasterServicePath, QStringLiteral("NewMasterSendMsg"),
                     {QStringLiteral("xml")}, sendMessage);
}

}  // namespace service
