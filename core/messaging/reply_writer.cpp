#include "core/messaging/reply_writer.h"

#include "db/schema.h"

#include <algorithm>

namespace messaging {

// The numeric fields of a row are inserted as numbers only.
std::optional<qlonglong> integerField(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

void openForStore(CDbConnection& connection, const QString& programDirectory)
{
    connection.openExisting(ConfigPath(programDirectory));
    connection.runStatement(QStringLiteral("PRAGMA cache_size=-32768"));
}

namespace {

// Runs a count, and ends it so that no read stays open on the table written next.
bool counted(CDbQuery& count, std::initializer_list<DbValue> values)
{
    count.executeBound(values);
    const bool found = count.intColumn(QStringLiteral("count(1)")) > 0;
    count.reset();
    return found;
}

}  // namespace

// Messages are looked up a span of rows at a time, then inserted, rather than each inserted
// under a "where it is not stored yet": a store runs by the ten thousand, and a few statements
// for many rows cost far less than one statement a row.
ReplyWriter::ReplyWriter(CDbConnection& connection, int gardenId)
    : connection_(connection),
      gardenId_(gardenId),
      relationStored_(connection.prepareStatement(
          QStringLiteral("select count(1) from MsgRelation where MsgId=? and sendid=? and SendName=? and Rvid=? "
                         "and RvName=?"))),
      insertMessages_(connection,
                      QStringLiteral("insert into MsgInfo (MsgId,GardenId,msginfo,intime,issms,att,stype,HttpHost) VALUES "),
                      8, 16),
      insertRelations_(connection, QStringLiteral("insert into MsgRelation (MsgId,sendid,SendName,RvId,RvName) VALUES "),
                       5, 48)
{
    span_.reserve(kSpanRows);
    storedLookups_.resize(kSpanRows + 1);
}

void ReplyWriter::write(std::optional<FetchedRow> row)
{
    if (!row) {
        ++result_.rowsSkipped;
        return;
    }
    span_.push_back(std::move(*row));
    if (span_.size() >= kSpanRows)
        writeSpan();
}

StoreResult ReplyWriter::flush()
{
    writeSpan();
    insertMessages_.flush();
    insertRelations_.flush();
    return result_;
}

QSet<qlonglong> ReplyWriter::storedIds()
{
    // every row before the span is in the table first
    insertMessages_.flush();
    QList<qlonglong> ids;
    for (const FetchedRow& row : span_)
        ids.append(row.msgId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QSet<qlonglong> stored;
    CDbQuery& lookup = storedLookup(int(ids.size()));
    std::vector<DbValue> values(ids.begin(), ids.end());
    lookup.executeBound(values.data(), qsizetype(values.size()));
    for (; !lookup.atEnd(); lookup.advance())
        stored.insert(lookup.longColumn(0));
    return stored;
}

CDbQuery& ReplyWriter::storedLookup(int ids)
{
    std::optional<CDbQuery>& query = storedLookups_[size_t(ids)];
    if (!query) {
        query = connection_.prepareStatement(
            QStringLiteral("select MsgId from MsgInfo where MsgId in (%1)").arg(placeholders(ids)));
    }
    return *query;
}

void ReplyWriter::writeSpan()
{
    if (span_.empty())
        return;
    QSet<qlonglong> stored = storedIds();
    for (const FetchedRow& row : span_) {
        const bool alreadyStored = stored.contains(row.msgId);
        if (alreadyStored) {
            // the lookups below see every row before this one
            insertMessages_.flush();
            insertRelations_.flush();
        } else {
            insertMessages_.add({row.msgId, gardenId_, row.msgInfo, row.inTime, row.isSms, row.att, row.sType,
                                 row.httpHost});
            stored.insert(row.msgId);
            ++result_.messagesAdded;
        }
        for (const FetchedReceiver& receiver : row.receivers) {
            const std::initializer_list<DbValue> values{row.msgId, row.sendId, row.sendName, receiver.id,
                                                        receiver.name};
            // a message fetched again brings its receivers again: each is looked up after the
            // ones before it were stored
            if (alreadyStored) {
                if (counted(relationStored_, values))
                    continue;
                insertRelations_.add(values);
                insertRelations_.flush();
            } else {
                insertRelations_.add(values);
            }
            ++result_.relationsAdded;
        }
    }
    span_.clear();
}

}  // namespace messaging
