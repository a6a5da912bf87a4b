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

ReplyWriter::ReplyWriter(CDbConnection& connection, int gardenId)
    : connection_(connection),
      gardenId_(gardenId),
      insertMessage_(connection.prepareStatement(QStringLiteral(
          "insert into MsgInfo (MsgId,GardenId,msginfo,intime,issms,att,stype,HttpHost)select ?,?,?,?,?,?,?,? "
          "where (select count(1) from MsgInfo where msgid=?)=0"))),
      relationStored_(connection.prepareStatement(
          QStringLiteral("select count(1) from MsgRelation where MsgId=? and sendid=? and SendName=? and Rvid=? "
                         "and RvName=?"))),
      insertRelation_(connection.prepareStatement(QStringLiteral(
          "insert into MsgRelation (MsgId,sendid,SendName,RvId,RvName) VALUES (?,?,?,?,?)")))
{
}

void ReplyWriter::write(const FetchedRow& row, StoreResult& result)
{
    insertMessage_.execute({row.msgId, gardenId_, row.msgInfo, row.inTime, row.isSms, row.att, row.sType,
                            row.httpHost, row.msgId});
    const bool alreadyStored = connection_.changes() == 0;
    if (!alreadyStored)
        ++result.messagesAdded;
    for (const ReceiverPair& pair : PairReceivers(row.rvIds, row.rvNames)) {
        const QVariantList values{row.msgId, row.sendId, row.sendName, integerField(pair.id).value_or(-1),
                                  pair.name};
        // a message fetched again brings its receivers again
        if (alreadyStored) {
            relationStored_.execute(values);
            if (relationStored_.intColumn(QStringLiteral("count(1)")) > 0)
                continue;
        }
        insertRelation_.execute(values);
        ++result.relationsAdded;
    }
}


}  // namespace messaging
