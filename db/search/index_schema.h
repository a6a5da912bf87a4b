#pragma once
// The tables of the search index file. One entry per MsgInfo row (docid is that row's rowid) with
// the searchable fields, each a list of names joined by line breaks, and the sender and receiver
// ids (",1,200,") that say whose inbox or outbox holds it; entries_fts is a trigram index over
// the searchable fields. The stamp row records how far into config the index has caught up.
#include <QString>

class CDbConnection;

namespace search {

// Bumped whenever the tables below change; an index of another version is built again.
constexpr int kIndexVersion = 1;

// The fields in the order of the entries table and of entries_fts.
inline const QString kEntryFields[] = {QStringLiteral("body"), QStringLiteral("senders"),
                                       QStringLiteral("receivers"), QStringLiteral("attachments")};

// The names inside one field are joined by this, which no search word contains.
constexpr char16_t kNameSeparator = u'\n';

struct Stamp {
    qint64 infoRowid = 0;  // the last MsgInfo row taken in
    qint64 infoCount = 0;  // MsgInfo rows up to it
    qint64 infoMsgId = 0;  // its MsgId
    qint64 relRowid = 0;   // the same for MsgRelation
    qint64 relCount = 0;
    qint64 relMsgId = 0;
};

// True when the file holds this version's tables; false for an empty file.
// Throws for anything else SQLite finds wrong with it.
bool HasCurrentSchema(CDbConnection& index);
// Drops whatever this or an earlier version made and creates the tables empty.
void CreateSchema(CDbConnection& index);

Stamp ReadStamp(CDbConnection& index);
void WriteStamp(CDbConnection& index, const Stamp& stamp);

}  // namespace search
