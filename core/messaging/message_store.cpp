#include "core/messaging/message_store.h"

#include "core/messaging/receiver_pairs.h"
#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "db/schema.h"
#include "net/error_log.h"
#include "net/xml/xml_document.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace messaging {

namespace {

// The numeric fields of a row are inserted as numbers only.
std::optional<qlonglong> integerField(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

// Fields are read in the order the service writes them, so each search goes on from the last
// one; a field out of that order is looked for from the start again.
QString childText(CXmlDocument& doc, QStringView name)
{
    if (doc.FindChild(name))
        return doc.ChildText();
    doc.RestartChildren();
    return doc.FindChild(name) ? doc.ChildText() : QString();
}

struct FetchedRow {
    qlonglong msgId = 0;
    QString inTime;
    QString httpHost;
    qlonglong sType = 3;
    QString att;
    qlonglong isSms = 0;
    QString msgInfo;
    qlonglong sendId = -1;
    QString sendName;
    QString rvIds;
    QString rvNames;
};

// Reads the row the document stands in; nullopt when it has no integer MsgId.
std::optional<FetchedRow> readRow(CXmlDocument& doc)
{
    const std::optional<qlonglong> msgId = integerField(childText(doc, u"MsgId"));
    if (!msgId)
        return std::nullopt;
    FetchedRow row;
    row.msgId = *msgId;
    row.inTime = childText(doc, u"InTime").replace(QLatin1Char(' '), QLatin1Char('T'));
    row.msgInfo = childText(doc, u"MsgInfo");
    row.isSms = integerField(childText(doc, u"IsSms")).value_or(0);
    row.att = childText(doc, u"Att");
    row.sType = integerField(childText(doc, u"sType")).value_or(3);
    row.httpHost = childText(doc, u"HttpHost");
    row.sendId = integerField(childText(doc, u"SendId")).value_or(-1);
    row.sendName = childText(doc, u"SendName");
    row.rvIds = childText(doc, u"RvId");
    row.rvNames = childText(doc, u"RvName");
    return row;
}

class ReplyWriter {
public:
    ReplyWriter(CDbConnection& connection, int gardenId)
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

    void write(const FetchedRow& row, StoreResult& result)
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

private:
    CDbConnection& connection_;
    int gardenId_;
    CDbQuery insertMessage_;
    CDbQuery relationStored_;
    CDbQuery insertRelation_;
};

// Test runs only: PONDMERE_TEST_STORE_PAUSE=N stops the store that reads the process's Nth row
// (counted over every reply it stores) inside its transaction, with the file "store-paused"
// beside config saying so, for two minutes: crash tests kill the program at that known point
// instead of guessing it from timing.
void pauseForCrashTest(const QString& programDirectory)
{
    static const int pauseAt = qEnvironmentVariableIntValue("PONDMERE_TEST_STORE_PAUSE");
    static std::atomic<int> rowsRead{0};
    if (pauseAt <= 0 || ++rowsRead != pauseAt)
        return;
    QFile marker(QDir(programDirectory).filePath(QStringLiteral("store-paused")));
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
    std::this_thread::sleep_for(std::chrono::minutes(2));
}

}  // namespace

StoreResult StoreMessageReply(const QString& programDirectory, int gardenId, CXmlDocument& reply)
{
    StoreResult result;
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        // a large reply is one transaction: let its pages stay in memory until the commit
        connection.runStatement(QStringLiteral("PRAGMA cache_size=-32768"));
        {
            CDbTransaction transaction(connection);
            {
                ReplyWriter writer(connection, gardenId);
                if (reply.WellFormed() && reply.FindElement(u"REGION")) {
                    while (reply.FindChild(u"row")) {
                        reply.EnterChild();
                        const std::optional<FetchedRow> row = readRow(reply);
                        reply.LeaveToParent();
                        if (row)
                            writer.write(*row, result);
                        else
                            ++result.rowsSkipped;
                        pauseForCrashTest(programDirectory);
                    }
                }
            }
            transaction.commit();
        }
        result.ok = true;
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        result = StoreResult{};
    }
    return result;
}

}  // namespace messaging
