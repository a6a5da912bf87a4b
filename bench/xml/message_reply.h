/*
 * Builds a message-list reply for the XML benchmarks: an XML declaration, a REGION element and,
 * for each of rows, a row element with the eleven fields of messageFields in that order, indented
 * and ending in CRLF. Every value is derived from the row index by modulo cycles, so the same rows
 * always gives the same text. Some values carry entity references and others are empty, so parsers
 * must decode entities and handle empty elements. The field list and the sample texts are
 * function-local statics built once.
 */
#pragma once

// A message-list reply as the message service sends it: REGION holding one row per message,
// each with its eleven fields, Chinese text and entities.

#include <QString>
#include <QStringList>

inline const QStringList &messageFields()
{
    // These are listed in the order each row writes its elements, and the benchmarks look them up
    // in this order.
    static const QStringList fields{"MsgId", "InTime", "MsgInfo", "IsSms", "Att", "sType",
                                    "HttpHost", "SendId", "SendName", "RvId", "RvName"};
    return fields;
}

inline QString messageReply(int rows)
{
    // Three of the four texts hold entity references, which a parser has to turn back into
    // characters.
    static const QStringList texts{
        QStringLiteral("各位家长：明天上午九点召开家长会，请准时参加&amp;带好孩子的作业本。"),
        QStringLiteral("&lt;通知&gt;本周五下午放学时间提前到三点半，请家长按时接孩子。"),
        QStringLiteral("今天孩子们在户外活动中表现很好，&quot;小红花&quot;已经发给大家了！"),
        QStringLiteral("请于下周一前缴纳本学期的伙食费，谢谢配合。"),
    };
    static const QStringList senders{"王老师", "李园长", "张老师", "陈老师"};
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<REGION>\r\n");
    // Room for about 560 characters per row is reserved up front, 2,800,000 for 5,000 rows, so the
    // appends rarely reallocate.
    out.reserve(rows * 560);
    for (int i = 0; i < rows; ++i) {
        // The month cycles from 1 to 12 and the day from 1 to 28, both zero-padded; for example, i
        // = 13 gives 2011-02-14.
        const QString day = QStringLiteral("2011-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        out += QStringLiteral("  <row>\r\n");
        out += QStringLiteral("    <MsgId>%1</MsgId>\r\n").arg(100000 + i);
        out += QStringLiteral("    <InTime>%1 %2:%3:%4</InTime>\r\n").arg(day).arg(i % 24, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0')).arg((i * 7) % 60, 2, 10, QLatin1Char('0'));
        out += QStringLiteral("    <MsgInfo>%1</MsgInfo>\r\n").arg(texts[i % texts.size()]);
        out += QStringLiteral("    <IsSms>%1</IsSms>\r\n").arg(i % 2);
        // Only rows whose index is a multiple of 3 get attachments; i = 3 gives
        // "201103/3.jpg:201103/3.doc:" and every other row an empty element.
        out += QStringLiteral("    <Att>%1</Att>\r\n").arg(i % 3 ? QString() : QStringLiteral("201103/%1.jpg:201103/%1.doc:").arg(i));
        out += QStringLiteral("    <sType>%1</sType>\r\n").arg(i % 4);
        out += QStringLiteral("    <HttpHost>files.kindergarten.test</HttpHost>\r\n");
        out += QStringLiteral("    <SendId>%1</SendId>\r\n").arg(200 + i % 17);
        out += QStringLiteral("    <SendName>%1</SendName>\r\n").arg(senders[i % senders.size()]);
        out += QStringLiteral("    <RvId>%1,%2,%3</RvId>\r\n").arg(i).arg(i + 1).arg(i + 2);
        out += QStringLiteral("    <RvName>张三;李四;王五</RvName>\r\n");
        out += QStringLiteral("  </row>\r\n");
    }
    out += QStringLiteral("</REGION>\r\n");
    return out;
}
