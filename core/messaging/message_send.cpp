/*
 * Checks a composed message, builds one XML request per audience and sends each through the
 * NewMasterSendMsg web method. PrepareSend validates the draft and fills a SendJob with the
 * children's (rtype 1) and teachers' (rtype 2) requests. RunSend then sends the non-empty requests
 * in order through sendOne, which maps each reply to status texts and a message box.
 * StartSendThread runs RunSend on a detached thread with its own client and posts WM_SEND_FINISHED
 * to the owner window when it is done.
 */
#include "core/messaging/message_send.h"

#include "core/messaging/attachments.h"
#include "core/messaging/compose_text.h"
#include "http/socket_webservice.h"
#include "net/xml/xml_document.h"
#include "ui/skinned/message_box.h"
#include "platform/message_port.h"

#include <thread>

namespace messaging {

namespace {

// What one audience's request says, by reply.
struct AudienceTexts {
    // Holds the texts for one audience: the in-progress and success statuses, the box shown when
    // the call itself fails, and the status and box shown when the service replies "0".
    QString sending;
    QString sent;
    QString callFailedBox;
    QString refusedStatus;
    QString refusedBox;
};

const AudienceTexts kChildrenTexts{QStringLiteral("正在发送学生消息中..."), QStringLiteral("发送学生消息成功"),
                                   QStringLiteral("发送失败"), QStringLiteral("发送消息失败..."),
                                   QStringLiteral("发送失败")};
const AudienceTexts kTeachersTexts{QStringLiteral("正在发送老师消息中..."), QStringLiteral("发送老师消息成功"),
                                   QStringLiteral("发送消息失败"), QStringLiteral("发送老师消息失败..."),
                                   QStringLiteral("发送老师失败")};

bool sendOne(CSocketWebservice& client, const ServiceEndpoint& endpoint, const QString& request,
             const AudienceTexts& texts, platform::WindowHandle owner, const StatusSink& status)
{
    showStatus(status, texts.sending, 0);
    QString reply;
    QString error;
    const auto fail = [&](const QString& statusText, int ms, const QString& boxText) {
        showStatus(status, statusText, ms);
        platform::messageBox(boxText, platform::kAppCaption, platform::MB_OK, owner);
        return false;
    };
    // A failed call shows a generic status for 3000 ms and the audience's box. The replies "0",
    // "-1" and "-2" each fail with their own texts, and any other reply counts as success.
    if (!CallWebMethod(client, endpoint, WebMethods::NewMasterSendMsg, {request}, reply, error))
        return fail(QStringLiteral("发送失败..."), 3000, texts.callFailedBox);
    if (reply == QLatin1String("0"))
        return fail(texts.refusedStatus, 0, texts.refusedBox);
    if (reply == QLatin1String("-1"))
        return fail(QStringLiteral("短信配额不足..."), 0, QStringLiteral("发送失败:短信配额不足"));
    if (reply == QLatin1String("-2"))
        return fail(QStringLiteral("未知错误..."), 0, QStringLiteral("发送失败:未知错误"));
    showStatus(status, texts.sent, 3000);
    return true;
}

}  // namespace

QString RecipientIds(const QList<SendRecipient>& recipients)
{
    QString rids;
    for (const SendRecipient& r : recipients)
        rids += QString::number(r.id) + QLatin1Char(',') + QString::number(r.parentId) + QLatin1Char('|');
    return rids;
}

QString BuildSendRequest(const ComposeDraft& draft, int rtype, const QList<SendRecipient>& recipients)
{
    CXmlDocument doc;
    doc.AppendElement(u"region");
    doc.SetAttribute(u"gid", QString::number(draft.gardenId));
    doc.SetAttribute(u"tid", QString::number(draft.userId));
    doc.SetAttribute(u"rtype", QString::number(rtype));
    doc.SetAttribute(u"rids", RecipientIds(recipients));
    doc.SetAttribute(u"msg", SendableContent(draft.content));
    doc.SetAttribute(u"isSms", draft.sms ? QStringLiteral("1") : QStringLiteral("0"));
    // sendTime is always sent empty.
    doc.SetAttribute(u"sendTime", QString());
    doc.SetAttribute(u"att", JoinAttachmentList(draft.attachments));
    return doc.Text();
}

QString PrepareSend(const ComposeDraft& draft, SendJob& job)
{
    // The checks run before any request is built, so a refused draft leaves job untouched.
    if (SendableContent(draft.content).isEmpty())
        return kNoContentText;
    if (draft.children.isEmpty() && draft.teachers.isEmpty())
        return kNoRecipientText;
    if (draft.sms && !FitsSms(draft.content))
        return kSmsTooLongText;
    // An audience with nobody chosen gets an empty request, which RunSend skips.
    job.childrenRequest = draft.children.isEmpty() ? QString() : BuildSendRequest(draft, 1, draft.children);
    job.teachersRequest = draft.teachers.isEmpty() ? QString() : BuildSendRequest(draft, 2, draft.teachers);
    return {};
}

bool RunSend(CSocketWebservice& client, const ServiceEndpoint& endpoint, const SendJob& job, const StatusSink& status)
{
    // Children are sent first; a failure there returns before the teachers' request is sent.
    if (!job.childrenRequest.isEmpty() &&
        !sendOne(client, endpoint, job.childrenRequest, kChildrenTexts, job.owner, status))
        return false;
    if (!job.teachersRequest.isEmpty() &&
        !sendOne(client, endpoint, job.teachersRequest, kTeachersTexts, job.owner, status))
        return false;
    return true;
}

void StartSendThread(const SendJob& job, const ServiceEndpoint& endpoint, const StatusSink& status)
{
    // The lambda holds copies of job, endpoint and status, since the detached thread outlives this
    // call.
    std::thread([job, endpoint, status] {
        CSocketWebservice client;
        const bool ok = RunSend(client, endpoint, job, status);
        // The owner learns the outcome only through this message: 1 when every request succeeded,
        // 0 otherwise.
        platform::postMessage(job.owner, WM_SEND_FINISHED, ok ? 1 : 0);
    }).detach();
}

}  // namespace messaging
