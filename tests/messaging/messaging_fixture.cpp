/*
 * Builds a throwaway program directory whose database is created and upgraded when the fixture is
 * constructed. It writes message replies into that database through the same XML store path a
 * fetch uses, and reads or changes the tables with plain SQL. store holds the shared message-store
 * lock while it writes. Each query or statement opens its own connection on the directory's config
 * path, so no connection stays open between calls.
 */
#include "messaging_fixture.h"

#include "session/locks.h"
#include "core/messaging/message_store.h"
#include "db/db_connection.h"
#include "db/schema.h"
#include "net/xml/xml_document.h"

#include <mutex>

QString MessageReply(const QList<ReplyRow>& rows)
{
    // Each field becomes "<name>text</name>" with only the text HTML-escaped, so a message such as
    // "a<b" is stored as "a&lt;b" and still parses.
    const auto field = [](const char* name, const QString& text) {
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
    };
    QString xml = QStringLiteral("<REGION>");
    // Fields are written in ReplyRow's declaration order. An empty list gives just
    // "<REGION></REGION>".
    for (const ReplyRow& r : rows) {
        xml += QStringLiteral("<row>") + field("MsgId", r.MsgId) + field("InTime", r.InTime) +
               field("MsgInfo", r.MsgInfo) + field("IsSms", r.IsSms) + field("Att", r.Att) + field("sType", r.sType) +
               field("HttpHost", r.HttpHost) + field("SendId", r.SendId) + field("SendName", r.SendName) +
               field("RvId", r.RvId) + field("RvName", r.RvName) + QStringLiteral("</row>");
    }
    return xml + QStringLiteral("</REGION>");
}

MessagingDir::MessagingDir()
{
    // The check short-circuits, so the upgrade runs only after the create has succeeded.
    valid_ = dir_.isValid() && CreateDatabase(path()) && UpgradeDatabase(path());
}

bool MessagingDir::store(const QList<ReplyRow>& rows, int gardenId)
{
    CXmlDocument doc(MessageReply(rows));
    // The reply document is built before the lock is taken, so only the store itself is
    // serialised.
    std::lock_guard lock(session::MessageStoreLock());
    return messaging::StoreMessageReply(path(), gardenId, doc).ok;
}

QStringList QueryColumn(const QString& programDirectory, const QString& sql, const QVariantList& values)
{
    CDbConnection c;
    c.open(ConfigPath(programDirectory));
    QStringList out;
    // Every statement must name its result column v. A query with no rows gives an empty list.
    for (CDbQuery q = c.runQuery(sql, values); !q.atEnd(); q.advance())
        out << q.textColumn(QStringLiteral("v"));
    return out;
}

QStringList MessagingDir::column(const QString& sql, const QVariantList& values) const
{
    return QueryColumn(path(), sql, values);
}

QString MessagingDir::value(const QString& sql, const QVariantList& values) const
{
    const QStringList all = column(sql, values);
    // This gives the first row's value, or a null string when there are no rows.
    return all.isEmpty() ? QString() : all.first();
}

void MessagingDir::run(const QString& sql, const QVariantList& values) const
{
    CDbConnection c;
    c.open(ConfigPath(path()));
    c.runStatement(sql, values);
}
