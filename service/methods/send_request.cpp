/*
 * Turns a client's message document into a SendRequest by reading the attributes of its region
 * element. The whole request is refused when any required attribute is missing or malformed.
 * Receiver ids come from rids, keep their first-seen order, and drop repeats.
 */
#include "service/methods/send_request.h"

#include "net/xml/xml_document.h"
#include "service/store/time_text.h"

namespace service {
namespace {

std::optional<int> number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "id,parent|id,parent|…": the ids; the parent part only says where the client found them.
std::optional<QList<int>> receiverIds(const QString& rids)
{
    QList<int> ids;
    // Empty entries are skipped, so "5,1||7,2|" gives [5, 7]. A non-numeric or non-positive id
    // fails the whole list.
    for (const QString& entry : rids.split(u'|', Qt::SkipEmptyParts)) {
        const std::optional<int> id = number(entry.section(u',', 0, 0));
        if (!id || *id <= 0)
            return std::nullopt;
        if (!ids.contains(*id))
            ids.append(*id);
    }
    return ids;
}

}  // namespace

std::optional<SendRequest> parseSendRequest(const QString& xml)
{
    CXmlDocument doc(xml);
    if (!doc.WellFormed() || !doc.FindElement("region"))
        return std::nullopt;
    const std::optional<int> garden = number(doc.Attribute("gid"));
    const std::optional<int> sender = number(doc.Attribute("tid"));
    const std::optional<int> audience = number(doc.Attribute("rtype"));
    const std::optional<QList<int>> receivers = receiverIds(doc.Attribute("rids"));
    const QString sms = doc.Attribute("isSms");
    const QString sendTime = doc.Attribute("sendTime");
    if (!garden || !sender || !audience || (*audience != 1 && *audience != 2) || !receivers || receivers->isEmpty() ||
        (sms != u"0" && sms != u"1"))
        return std::nullopt;
    SendRequest request{*garden, *sender, *audience, *receivers, doc.Attribute("msg").trimmed(), sms == u"1",
                        std::nullopt, doc.Attribute("att")};
    // The text is trimmed first, so a whitespace-only msg is refused.
    if (request.text.isEmpty())
        return std::nullopt;
    // A blank sendTime means now, but one that is present and fails to parse refuses the request.
    if (!sendTime.trimmed().isEmpty()) {
        request.sendTime = parseTimeText(sendTime);
        if (!request.sendTime)
            return std::nullopt;
    }
    return request;
}

}  // namespace service
