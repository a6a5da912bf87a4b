#include "core/messaging/reply_writer.h"

#include "core/messaging/receiver_pairs.h"
#include "db/schema.h"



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
    connection.open(ConfigPath(programDirectory));
    connection.runStatement(QStringLiteral("PRAGMA cache_size=-32768"));
}

namespace {

// Runs a count, and ends it so that no read stays open on the table written next.
bool stored(CDbQuery& count, std::initializer_list<DbValue> values)
{
    count.executeBound(values);
    const bool found = count.intColumn(QStringLiteral("count(1)")) > 0;
    count.reset();
    return found;
}

}  // namespace

// A message is looked up, then inserted, rather than inserted under a "where it is not stored
// yet": the plain insert needs no statement journal, and a store runs it by the ten thousand.
ReplyWriter::ReplyWriter(CDbConnection& connection, int gardenId)
    : connection_(connection),
      gardenId_(gardenId),
      messageStored_(connection.prepareStatement(QStringLiteral("select count(1) from MsgInfo where msgid=?"))),
      insertMessage_(connection.prepareStatement(QStringLiteral(
          "insert into MsgInfo (MsgId,GardenId,msginfo,intime,issms,att,stype,HttpHost) values (?,?,?,?,?,?,?,?)"))),
      relationStored_(connection.prepareStatement(
          QStringLiteral("select count(1) from MsgRelation where MsgId=? and sendid=? and SendName=? and Rvid=? "
                         "and RvName=?")))
{
    insertRelations_.resize(kRelationsPerInsert);
}

CDbQuery& ReplyWriter::insertRelations(int count)
{
    std::optional<CDbQuery>& query = insertRelations_[size_t(count - 1)];
    if (!query) {
        QString sql = QStringLiteral("insert into MsgRelation (MsgId,sendid,SendName,RvId,RvName) VALUES (?,?,?,?,?)");
        for (int i = 1; i < count; ++i)
            sql += QStringLiteral(",(?,?,?,?,?)");
        query = connection_.prepareStatement(sql);
    }
    return *query;
}

void ReplyWriter::write(const FetchedRow& row, StoreResult& result)
{
    const bool alreadyStored = stored(messageStored_, {row.msgId});
    if (!alreadyStored) {
        insertMessage_.executeBound({row.msgId, gardenId_, row.msgInfo, row.inTime, row.isSms, row.att, row.sType,
                                     row.httpHost});
        ++result.messagesAdded;
    }
    const QList<ReceiverPair> pairs = PairReceivers(row.rvIds, row.rvNames);
    std::vector<qint64> ids;
    ids.reserve(size_t(pairs.size()));
    for (const ReceiverPair& pair : pairs)
        ids.push_back(integerField(pair.id).value_or(-1));
    relationValues_.clear();
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const std::initializer_list<DbValue> values{row.msgId, row.sendId, row.sendName, ids[size_t(i)],
                                                    pairs[i].name};
        if (alreadyStored) {
            // a message fetched again brings its receivers again: each is looked up after the
            // ones before it were stored
            if (stored(relationStored_, values))
                continue;
            insertRelations(1).executeBound(values.begin(), 5);
        } else {
            relationValues_.insert(relationValues_.end(), values);
        }
        ++result.relationsAdded;
    }
    // a new message's receivers: in order, several rows a statement
    const qsizetype rows = qsizetype(relationValues_.size()) / 5;
    for (qsizetype done = 0; done < rows;) {
        const int count = int(std::min<qsizetype>(kRelationsPerInsert, rows - done));
        insertRelations(count).executeBound(relationValues_.data() + done * 5, count * 5);
        done += count;
    }
}

}  // namespace messaging
