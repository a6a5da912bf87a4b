/*
 * Builds synthetic message records and serializes them into the XML reply body. messages() creates
 * count records in index order, each one derived entirely from its index; reply() wraps them in
 * one REGION element holding one row per message.
 */
#include "message_rows.h"

namespace bench {

namespace {

// Every field follows from i. For example, i=5 with minutesApart=10 gives id 100005, a time 60
// minutes back, the third text, no attachment because 5%4 is 1, and sender 205.
Message message(int i, int minutesApart, int principal, const QDateTime& now)
{
    static const QStringList texts{QStringLiteral("各位家长：明天上午九点召开家长会，请准时参加，带好孩子的作业本。"),
                                   QStringLiteral("本周五下午放学时间提前到三点半，请家长按时接孩子。"),
                                   QStringLiteral("今天孩子们在户外活动中表现很好，'小红花'已经发给大家了！")};
    Message m;
    m.id = 100000 + i;
    // Message 0 lies one interval before now, not at now itself.
    m.inTime = now.addSecs(-qint64(i + 1) * minutesApart * 60).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    m.text = texts[i % texts.size()];
    m.att = i % 4 ? QString() : QStringLiteral("作业.doc|%1.doc:").arg(i);
    m.sender = 200 + i % 17;
    m.senderName = QStringLiteral("家长%1").arg(i % 17);
    // The principal comes first, followed by one of 40 teachers and one of 9.
    m.receiverIds = {QString::number(principal), QString::number(30000 + i % 40), QString::number(31000 + i % 9)};
    m.receiverNames = {QStringLiteral("园长"), QStringLiteral("老师%1").arg(i % 40), QStringLiteral("老师%1").arg(i % 9)};
    return m;
}

}  // namespace

std::vector<Message> messages(int count, int minutesApart, int principal, const QDateTime& now)
{
    std::vector<Message> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(message(i, minutesApart, principal, now));
    return out;
}

QString reply(const std::vector<Message>& rows)
{
    const auto field = [](const char* name, const QString& text) {
        // toHtmlEscaped escapes &, <, > and ", so a text can never close its own element.
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
    };
    QString xml = QStringLiteral("<REGION>");
    for (const Message& m : rows) {
        // Works on a copy because replace changes the string in place; the stored form has a 'T',
        // while the reply uses a space.
        QString inTime = m.inTime;
        xml += QStringLiteral("<row>") + field("MsgId", QString::number(m.id)) +
               field("InTime", inTime.replace(QLatin1Char('T'), QLatin1Char(' '))) + field("MsgInfo", m.text) +
               field("IsSms", QStringLiteral("0")) + field("Att", m.att) + field("sType", QStringLiteral("3")) +
               field("HttpHost", QStringLiteral("files.example")) + field("SendId", QString::number(m.sender)) +
               field("SendName", m.senderName) + field("RvId", m.receiverIds.join(QLatin1Char(','))) +
               field("RvName", m.receiverNames.join(QLatin1Char(';'))) + QStringLiteral("</row>");
    }
    return xml + QStringLiteral("</REGION>");
}

}  // namespace bench
