#pragma once
// The rows of a fetched message-list reply and their writing into MsgInfo and MsgRelation,
// shared by the store of a parsed reply and the store that runs while the reply arrives.
#include "db/batched_insert.h"
#include "db/db_connection.h"
#include "db/db_query.h"
#include "core/messaging/message_store.h"
#include "core/messaging/receiver_pairs.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace messaging {

// A receiver of a fetched message; id is -1 when its piece of RvId is not a number.
struct FetchedReceiver {
    qlonglong id = -1;
    QString name;
};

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
    std::vector<FetchedReceiver> receivers;
};

// Reads a row through childText(name), which gives the text of the row's child of that name;
// nullopt when it has no integer MsgId.
template <typename ChildText>
std::optional<FetchedRow> readRow(ChildText&& childText);

std::optional<qlonglong> integerField(const QString& text);

// Opens the program's config for a store: one large transaction keeps its pages in memory.
void openForStore(CDbConnection& connection, const QString& programDirectory);

// Writes the rows of a reply in order, a span of them at a time: flush() writes the last ones
// and must come before the transaction commits.
class ReplyWriter {
public:
    ReplyWriter(CDbConnection& connection, int gardenId);
    // nullopt: a row without an integer MsgId, which is skipped.
    void write(std::optional<FetchedRow> row);
    // Writes what waits; the counts of everything written.
    StoreResult flush();

private:
    static constexpr size_t kSpanRows = 128;
    void writeSpan();
    QSet<qlonglong> storedIds();
    CDbQuery& storedLookup(int ids);

    CDbConnection& connection_;
    int gardenId_;
    CDbQuery relationStored_;
    BatchedInsert insertMessages_;
    BatchedInsert insertRelations_;
    std::vector<FetchedRow> span_;
    std::vector<std::optional<CDbQuery>> storedLookups_;  // [n] looks n ids up; made when first needed
    StoreResult result_;
};


template <typename ChildText>
std::optional<FetchedRow> readRow(ChildText&& childText)
{
    const std::optional<qlonglong> msgId = integerField(childText(u"MsgId"));
    if (!msgId)
        return std::nullopt;
    FetchedRow row;
    row.msgId = *msgId;
    row.inTime = childText(u"InTime").replace(QLatin1Char(' '), QLatin1Char('T'));
    row.msgInfo = childText(u"MsgInfo");
    row.isSms = integerField(childText(u"IsSms")).value_or(0);
    row.att = childText(u"Att");
    row.sType = integerField(childText(u"sType")).value_or(3);
    row.httpHost = childText(u"HttpHost");
    row.sendId = integerField(childText(u"SendId")).value_or(-1);
    row.sendName = childText(u"SendName");
    const QString rvIds = childText(u"RvId");
    for (ReceiverPair& pair : PairReceivers(rvIds, childText(u"RvName")))
        row.receivers.push_back({integerField(pair.id).value_or(-1), std::move(pair.name)});
    return row;
}

}  // namespace messaging
