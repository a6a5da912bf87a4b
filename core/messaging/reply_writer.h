#pragma once
// The rows of a fetched message-list reply and their writing into MsgInfo and MsgRelation,
// shared by the store of a parsed reply and the store that runs while the reply arrives.
#include "db/db_connection.h"
#include "db/db_query.h"
#include "core/messaging/message_store.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace messaging {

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

// Reads a row through childText(name), which gives the text of the row's child of that name;
// nullopt when it has no integer MsgId.
template <typename ChildText>
std::optional<FetchedRow> readRow(ChildText&& childText);

std::optional<qlonglong> integerField(const QString& text);

// Opens the program's config for a store: one large transaction keeps its pages in memory.
void openForStore(CDbConnection& connection, const QString& programDirectory);

class ReplyWriter {
public:
    ReplyWriter(CDbConnection& connection, int gardenId);
    void write(const FetchedRow& row, StoreResult& result);

private:
    // inserts up to this many receiver rows in one statement
    static constexpr int kRelationsPerInsert = 8;
    CDbQuery& insertRelations(int count);

    CDbConnection& connection_;
    int gardenId_;
    CDbQuery messageStored_;
    CDbQuery insertMessage_;
    CDbQuery relationStored_;
    std::vector<std::optional<CDbQuery>> insertRelations_;  // [n - 1] inserts n rows; made when first needed
    std::vector<DbValue> relationValues_;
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
    row.rvIds = childText(u"RvId");
    row.rvNames = childText(u"RvName");
    return row;
}

}  // namespace messaging
