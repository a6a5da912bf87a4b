/*
 * Keeps the search index's own tables. HasCurrentSchema asks whether the file has a stamp row of
 * kIndexVersion. CreateSchema drops the tables of any version and creates them empty, with a
 * zeroed stamp. ReadStamp and WriteStamp load and save that single row, which records how far the
 * index has caught up with config. Callers only write entries: three triggers copy each insert,
 * delete and update of it into the external-content entries_fts table.
 */
#include "db/search/index_schema.h"

#include "db/db_connection.h"

namespace search {

namespace {

// Reads the column as text and converts it, so a NULL or non-numeric value gives 0.
qint64 longColumn(const CDbQuery& q, const QString& name)
{
    return q.textColumn(name).toLongLong();
}

// Earlier versions' objects are dropped by name; an unknown object is left alone.
const char16_t* const kDrop[] = {
    u"drop table if exists entries_fts",
    u"drop table if exists entries",
    u"drop table if exists stamp",
};

// Order matters: entries must exist before its index, before the fts5 table that names it as
// content, and before the triggers that use both. The delete and update triggers hand fts5 the old
// values, which it needs to remove the right trigrams.
const char16_t* const kCreate[] = {
    u"create table stamp(version integer, info_rowid integer, info_count integer, info_msgid integer, "
    u"rel_rowid integer, rel_count integer, rel_msgid integer)",
    u"create table entries(docid integer primary key, msgid integer not null, gardenid integer not null, "
    u"body text not null, senders text not null, receivers text not null, attachments text not null, "
    u"sendids text not null, rvids text not null)",
    u"create index entries_msgid on entries(msgid)",
    u"create virtual table entries_fts using fts5(body, senders, receivers, attachments, content='entries', "
    u"content_rowid='docid', tokenize='trigram')",
    u"create trigger entries_added after insert on entries begin "
    u"insert into entries_fts(rowid, body, senders, receivers, attachments) "
    u"values (new.docid, new.body, new.senders, new.receivers, new.attachments); end",
    u"create trigger entries_removed after delete on entries begin "
    u"insert into entries_fts(entries_fts, rowid, body, senders, receivers, attachments) "
    u"values ('delete', old.docid, old.body, old.senders, old.receivers, old.attachments); end",
    u"create trigger entries_changed after update on entries begin "
    u"insert into entries_fts(entries_fts, rowid, body, senders, receivers, attachments) "
    u"values ('delete', old.docid, old.body, old.senders, old.receivers, old.attachments); "
    u"insert into entries_fts(rowid, body, senders, receivers, attachments) "
    u"values (new.docid, new.body, new.senders, new.receivers, new.attachments); end",
};

}  // namespace

bool HasCurrentSchema(CDbConnection& index)
{
    // sqlite_master is asked first, so an empty or older file answers false instead of failing on
    // a missing stamp table.
    CDbQuery table = index.runQuery(
        QStringLiteral("select count(*) as n from sqlite_master where type='table' and name='stamp'"));
    const bool hasStamp = longColumn(table, QStringLiteral("n")) > 0;
    table.finalize();
    if (!hasStamp)
        return false;
    CDbQuery version = index.runQuery(QStringLiteral("select version from stamp"));
    // A stamp table without a row also counts as not current.
    return !version.atEnd() && longColumn(version, QStringLiteral("version")) == kIndexVersion;
}

void CreateSchema(CDbConnection& index)
{
    for (const char16_t* statement : kDrop)
        index.runStatement(QString::fromUtf16(statement));
    for (const char16_t* statement : kCreate)
        index.runStatement(QString::fromUtf16(statement));
    // Every position starts at 0, so the first step begins at the first MsgInfo row.
    index.runStatement(QStringLiteral("insert into stamp values (?,0,0,0,0,0,0)"), {kIndexVersion});
}

Stamp ReadStamp(CDbConnection& index)
{
    CDbQuery q = index.runQuery(QStringLiteral("select * from stamp"));
    Stamp s;
    // Without a stamp row all fields stay 0, read as an index that has taken nothing in.
    if (q.atEnd())
        return s;
    s.infoRowid = longColumn(q, QStringLiteral("info_rowid"));
    s.infoCount = longColumn(q, QStringLiteral("info_count"));
    s.infoMsgId = longColumn(q, QStringLiteral("info_msgid"));
    s.relRowid = longColumn(q, QStringLiteral("rel_rowid"));
    s.relCount = longColumn(q, QStringLiteral("rel_count"));
    s.relMsgId = longColumn(q, QStringLiteral("rel_msgid"));
    return s;
}

void WriteStamp(CDbConnection& index, const Stamp& s)
{
    // No where clause: the table holds only the row CreateSchema inserted.
    index.runStatement(QStringLiteral("update stamp set info_rowid=?, info_count=?, info_msgid=?, rel_rowid=?, "
                                      "rel_count=?, rel_msgid=?"),
                       {s.infoRowid, s.infoCount, s.infoMsgId, s.relRowid, s.relCount, s.relMsgId});
}

}  // namespace search
