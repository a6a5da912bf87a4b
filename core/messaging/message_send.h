#pragma once
// Sending a composed message: the checks before sending, the two request documents (children
// and teachers) and the send worker's two calls of "NewMasterSendMsg" with their outcomes.
#include "core/messaging/status_sink.h"
#include "net/web_method.h"

#include <QList>
#include <QString>
#include <QStringList>

class CSocketWebservice;

namespace messaging {

// One chosen receiver: its id and the id of the tree node above it (a child's class; 0 when
// that node is a group node).
struct SendRecipient {
    int id = 0;
    int parentId = 0;
};

struct ComposeDraft {
    int gardenId = 0;  // CurrentGarden
    int userId = 0;    // CurrentUser
    QString content;   // as typed
    bool sms = false;  // "同时发送到手机"
    QList<SendRecipient> children;
    QList<SendRecipient> teachers;
    QStringList attachments;  // "name|stored" entries
};

// What the send worker takes: a request text per audience, empty when nobody of it is chosen.
struct SendJob {
    QString childrenRequest;
    QString teachersRequest;
};

inline const QString kNoContentText = QStringLiteral("请输入要发送的内容");
inline const QString kNoRecipientText = QStringLiteral("请选择至少一个名单");
inline const QString kSmsTooLongText = QStringLiteral("同时发送短信,请控制在120字以内");

// "id,parent|" for each receiver.
QString RecipientIds(const QList<SendRecipient>& recipients);

// The request document: one element region with gid, tid, rtype (1 children, 2 teachers),
// rids, msg, isSms, sendTime and att, in this order.
QString BuildSendRequest(const ComposeDraft& draft, int rtype, const QList<SendRecipient>& recipients);

// The checks in their order: content, receivers, SMS length. Returns the refusal text (for a
// message box), or empty with job's requests filled.
QString PrepareSend(const ComposeDraft& draft, SendJob& job);

// The send worker's calls, on its own client: children first, then teachers; the first failure
// ends the send. Shows the status texts. True when every request succeeded; otherwise
// failureBox receives the text of the message box the window shows (caption kAppCaption).
bool RunSend(CSocketWebservice& client, const ServiceEndpoint& endpoint, const SendJob& job,
             const StatusSink& status, QString* failureBox = nullptr);

}  // namespace messaging
