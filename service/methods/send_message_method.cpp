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

void addReceivers(CDbConnection& db, int messageId, const QList<int>& ids, const QStringList& names)
{
    CDbQuery next = db.runQuery(
        QStringLiteral("SELECT coalesce(max(position) + 1, 0) AS next FROM receiver WHERE message_id = ?"), {messageId});
    const int first = next.intColumn(QStringLiteral("next"));
    next.finalize();
    CDbQuery addReceiver = db.prepareStatement(QStringLiteral(
        "INSERT INTO receiver (message_id, position, receiver_id, receiver_name) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < ids.size(); ++i)
        addReceiver.execute({messageId, first + i, ids[i], names[i]});
}

// A client writing to children and teachers at once sends the children's request and then the
// teachers' one. The teachers join the message the children's request has just made, so the
// send stays one message: the sender's latest message, to families only, with the same text,
// attachments, SMS flag and time (or, without a send time, made within the last minute).
// Returns its id, or 0 when the request makes a message of its own.
int companionMessage(CDbConnection& db, const SendRequest& request, const QString& inTime)
{
    CDbQuery latest = db.runQuery(
        QStringLiteral("SELECT id, text, att, is_sms, in_time, stype, "
                       "(SELECT count(*) FROM receiver r JOIN teacher t ON t.id = r.receiver_id "
                       "AND t.garden_id = m.garden_id WHERE r.message_id = m.id) AS teachers "
                       "FROM message m WHERE sender_id = ? AND garden_id = ? ORDER BY id DESC LIMIT 1"),
        {request.senderId, request.gardenId});
    if (latest.atEnd() || latest.intColumn(QStringLiteral("stype")) != int(MessageKind::ToFamilies) ||
        latest.intColumn(QStringLiteral("teachers")) != 0 || latest.textColumn(QStringLiteral("text")) != request.text ||
        latest.textColumn(QStringLiteral("att")) != request.attachments ||
        latest.intColumn(QStringLiteral("is_sms")) != int(request.sms))
        return 0;
    const QString madeAt = latest.textColumn(QStringLiteral("in_time"));
    if (request.sendTime) {
        if (madeAt != inTime)
            return 0;
    } else {
        const std::optional<QDateTime> made = parseTimeText(madeAt);
        const qint64 age = made ? made->secsTo(QDateTime::currentDateTime()) : -1;
        if (age < 0 || age > 60)
            return 0;
    }
    return latest.intColumn(QStringLiteral("id"));
}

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
    const QString inTime = timeText(request.sendTime.value_or(QDateTime::currentDateTime()));
    const int joined = request.audience == 2 ? companionMessage(db, request, inTime) : 0;
    if (joined != 0) {
        addReceivers(db, joined, request.receiverIds, names);
        transaction.commit();
        return QString::number(joined);
    }
    const MessageKind kind = request.audience == 1 ? MessageKind::ToFamilies : MessageKind::ToTeachers;
    CDbQuery added = db.runQuery(
        QStringLiteral("INSERT INTO message (garden_id, sender_id, sender_name, text, in_time, is_sms, att, stype) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {request.gardenId, request.senderId, senderName, request.text,
         inTime, int(request.sms), request.attachments, int(kind)});
    const int id = added.intColumn(QStringLiteral("id"));
    added.finalize();
    addReceivers(db, id, request.receiverIds, names);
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
