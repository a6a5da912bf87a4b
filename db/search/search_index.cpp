/*
 * Builds the search index from config and keeps it current. PrepareSearchIndex opens both
 * databases and checks the index file. It recreates the tables when they are of another version or
 * no longer match config, then calls catchUp. CatchUpSearchIndex only catches up an index that
 * already exists. catchUp repeats IndexFeeder::step, each step inside a read transaction on config
 * and a write transaction on the index; a step renames entries whose messages gained receivers,
 * inserts up to kStepMessages new MsgInfo rows, and saves the new positions in the stamp.
 */
#include "db/search/search_index.h"

#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "db/operation.h"
#include "db/schema.h"
#include "db/search/index_schema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace search {

namespace {

// Messages taken in per transaction: short enough that a store waiting for the index, or a
// window closing during the first build, waits a fraction of a second.
constexpr int kStepMessages = 2000;

// Only these two codes mean the file itself is bad; any other failure leaves the files in place.
bool isDamage(const CDbException& e)
{
    return e.errorCode() == SQLITE_CORRUPT || e.errorCode() == SQLITE_NOTADB;
}

// The journal goes too, so a leftover rollback journal is not applied to the file later built
// under the same name.
void removeIndexFiles(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void openIndex(CDbConnection& index, const QString& path)
{
    index.open(path);
    // A cache: a file a power cut damages is found at the next search and built again.
    index.runStatement(QStringLiteral("PRAGMA synchronous = OFF"));
    // A negative cache_size is in KiB: about 16 MiB of page cache.
    index.runStatement(QStringLiteral("PRAGMA cache_size = -16384"));
}

qint64 scalar(CDbConnection& db, const QString& sql, const QVariantList& params = {})
{
    CDbQuery q = db.runQuery(sql, params);
    // An empty result gives 0; the query must name its value n.
    return q.atEnd() ? 0 : q.textColumn(QStringLiteral("n")).toLongLong();
}

// Several entries of one field become one text, each once, in the order first seen.
QString joinNames(const QStringList& names)
{
    QStringList distinct;
    // Example: Ann, an empty name, Bob, Ann gives "Ann\nBob".
    for (const QString& name : names)
        if (!name.isEmpty() && !distinct.contains(name))
            distinct << name;
    return distinct.join(QChar(kNameSeparator));
}

// The shown names of an attachment list: the part before "|" of each entry.
QString attachmentNames(const QString& att)
{
    QStringList names;
    // For "a.txt|x:b.doc|y" this gives a.txt and b.doc; an entry without "|" keeps its whole text.
    for (const QString& entry : att.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char('|'), 0, 0);
    return joinNames(names);
}

// ",1,200," for a lookup of ",1," that cannot hit a part of another id.
QString joinIds(const QStringList& ids)
{
    QStringList distinct;
    for (const QString& id : ids)
        if (!distinct.contains(id))
            distinct << id;
    // Unlike names, empty ids are kept; ids 1, 200, 1 give ",1,200," and no ids give ",,".
    return QLatin1Char(',') + distinct.join(QLatin1Char(',')) + QLatin1Char(',');
}

// What an entry takes from the message's receiver rows.
struct Names {
    QString senders;
    QString receivers;
    QString sendIds;
    QString rvIds;
    bool operator==(const Names&) const = default;
};

// Takes config's rows into the index, one step at a time.
class IndexFeeder {
public:
    // The four statements are prepared once and reused for every message; relations_ reads config,
    // the other three use the index.
    IndexFeeder(CDbConnection& index, CDbConnection& config)
        : index_(index),
          config_(config),
          relations_(config.prepareStatement(
              QStringLiteral("select sendid, SendName, Rvid, RvName from MsgRelation where MsgId=?"))),
          insert_(index.prepareStatement(QStringLiteral("insert into entries(docid,msgid,gardenid,body,senders,receivers,"
                                                        "attachments,sendids,rvids) values (?,?,?,?,?,?,?,?,?)"))),
          entriesOf_(index.prepareStatement(
              QStringLiteral("select docid, senders, receivers, sendids, rvids from entries where msgid=?"))),
          rename_(index.prepareStatement(
              QStringLiteral("update entries set senders=?, receivers=?, sendids=?, rvids=? where docid=?")))
    {
    }

    // The receivers config gained since the last step, then up to kStepMessages new messages.
    // Returns how many messages were taken in; more tells whether new messages remain.
    qint64 step(bool& more)
    {
        Stamp s = ReadStamp(index_);
        // Receivers come first, so they only touch entries from earlier steps; messages inserted
        // below read their current receivers through namesOf.
        qint64 taken = takeNewReceivers(s);
        const qint64 added = takeNewMessages(s);
        WriteStamp(index_, s);
        // more is true only when the step filled its quota, so exactly kStepMessages new rows cost
        // one more, empty step.
        more = added == kStepMessages;
        return taken + added;
    }

private:
    Names namesOf(qint64 msgId)
    {
        QStringList senders, receivers, sendIds, rvIds;
        for (relations_.execute({msgId}); !relations_.atEnd(); relations_.advance()) {
            senders << relations_.textColumn(QStringLiteral("SendName"));
            receivers << relations_.textColumn(QStringLiteral("RvName"));
            sendIds << relations_.textColumn(QStringLiteral("sendid"));
            rvIds << relations_.textColumn(QStringLiteral("Rvid"));
        }
        return {joinNames(senders), joinNames(receivers), joinIds(sendIds), joinIds(rvIds)};
    }

    // A message fetched again may bring receivers it did not have.
    qint64 takeNewReceivers(Stamp& s)
    {
        // The highest rowid, not a count: rows past relRowid are the ones added since the last
        // step.
        const qint64 last = scalar(config_, QStringLiteral("select ifnull(max(rowid),0) as n from MsgRelation"));
        if (last <= s.relRowid)
            return 0;
        qint64 taken = 0;
        // Before any message is taken in there is nothing to rename, but the positions still
        // advance.
        if (s.infoRowid > 0) {
            CDbQuery changed = config_.runQuery(
                QStringLiteral("select distinct MsgId from MsgRelation where rowid>? and rowid<=?"), {s.relRowid, last});
            for (; !changed.atEnd(); changed.advance())
                taken += rename(changed.textColumn(QStringLiteral("MsgId")).toLongLong());
        }
        // relCount and relMsgId let matchesConfig check later that these rows are still in config.
        s.relCount += scalar(config_, QStringLiteral("select count(*) as n from MsgRelation where rowid>? and rowid<=?"),
                             {s.relRowid, last});
        s.relMsgId = scalar(config_, QStringLiteral("select MsgId as n from MsgRelation where rowid=?"), {last});
        s.relRowid = last;
        return taken;
    }

    qint64 rename(qint64 msgId)
    {
        const Names names = namesOf(msgId);
        QList<qint64> stale;
        // Only entries whose stored names differ are rewritten, so a receiver row that repeats
        // known names counts nothing.
        for (entriesOf_.execute({msgId}); !entriesOf_.atEnd(); entriesOf_.advance()) {
            const Names stored{entriesOf_.textColumn(QStringLiteral("senders")),
                               entriesOf_.textColumn(QStringLiteral("receivers")),
                               entriesOf_.textColumn(QStringLiteral("sendids")),
                               entriesOf_.textColumn(QStringLiteral("rvids"))};
            if (stored != names)
                stale << entriesOf_.textColumn(QStringLiteral("docid")).toLongLong();
        }
        // Updated after the loop, once entriesOf_ has finished stepping over the same rows.
        for (qint64 docid : stale)
            rename_.execute({names.senders, names.receivers, names.sendIds, names.rvIds, docid});
        return stale.size();
    }

    qint64 takeNewMessages(Stamp& s)
    {
        // The MsgInfo rowid becomes the docid, and rows are taken in rowid order from just after
        // infoRowid.
        CDbQuery rows = config_.runQuery(QStringLiteral("select rowid as docid, MsgId, GardenId, msginfo, att from "
                                                        "MsgInfo where rowid>? order by rowid limit ?"),
                                         {s.infoRowid, kStepMessages});
        qint64 added = 0;
        for (; !rows.atEnd(); rows.advance()) {
            const qint64 docid = rows.textColumn(QStringLiteral("docid")).toLongLong();
            const qint64 msgId = rows.textColumn(QStringLiteral("MsgId")).toLongLong();
            const Names names = namesOf(msgId);
            insert_.execute({docid, msgId, rows.textColumn(QStringLiteral("GardenId")).toLongLong(),
                             rows.textColumn(QStringLiteral("msginfo")), names.senders, names.receivers,
                             attachmentNames(rows.textColumn(QStringLiteral("att"))), names.sendIds, names.rvIds});
            s.infoRowid = docid;
            s.infoMsgId = msgId;
            ++added;
        }
        // infoCount grows by the rows taken, matching the count matchesConfig compares against.
        s.infoCount += added;
        return added;
    }

    CDbConnection& index_;
    CDbConnection& config_;
    CDbQuery relations_;
    CDbQuery insert_;
    CDbQuery entriesOf_;
    CDbQuery rename_;
};

// Steps until the index holds every message of config, or progress says stop.
void catchUp(CDbConnection& index, CDbConnection& config, const IndexProgress& progress, IndexOutcome& out)
{
    // Only rows after the stamp are counted, so a resumed build reports what is left.
    const qint64 total =
        scalar(config, QStringLiteral("select count(*) as n from MsgInfo where rowid>?"), {ReadStamp(index).infoRowid});
    qint64 done = 0;
    // A callback that refuses at 0 stops before any work, and ok stays false.
    if (progress && !progress(done, total)) {
        out.stopped = true;
        return;
    }
    IndexFeeder feeder(index, config);
    for (bool more = true; more;) {
        // config's transaction opens first and commits last, so counts, highest rowids and rows of
        // one step all come from the same state.
        CDbTransaction read(config);  // one consistent view of config per step
        CDbTransaction write(index, CDbTransaction::Lock::Immediate);
        out.added += feeder.step(more);
        write.commit();
        read.commit();
        // out.added also counts renamed entries, so done is capped at total.
        done = std::min(total, out.added);
        // After the last step the callback sees done equal to total, and a refusal then is ignored
        // because the work is complete.
        if (progress && !progress(more ? done : total, total) && more) {
            out.stopped = true;
            return;
        }
    }
    out.ok = true;
}

// Whether config still holds, up to where the index has taken it in, the rows it recorded. A
// config replaced by another or restored from an older copy fails this.
bool matchesConfig(CDbConnection& config, const Stamp& s)
{
    // Each table is judged by its last taken row, that row's MsgId, and the number of rows up to
    // it. A position of 0 means nothing was taken and passes.
    const auto same = [&config](const QString& table, qint64 rowid, qint64 count, qint64 msgId) {
        if (rowid == 0)
            return true;
        CDbQuery at = config.runQuery(QStringLiteral("select MsgId from %1 where rowid=?").arg(table), {rowid});
        if (at.atEnd() || at.textColumn(QStringLiteral("MsgId")).toLongLong() != msgId)
            return false;
        at.finalize();
        return scalar(config, QStringLiteral("select count(*) as n from %1 where rowid<=?").arg(table), {rowid}) == count;
    };
    return same(QStringLiteral("MsgInfo"), s.infoRowid, s.infoCount, s.infoMsgId) &&
           same(QStringLiteral("MsgRelation"), s.relRowid, s.relCount, s.relMsgId);
}

void requireWhole(CDbConnection& index)
{
    // Any answer other than a single "ok" row is thrown as SQLITE_CORRUPT, so the caller deletes
    // and rebuilds the file.
    CDbQuery check = index.runQuery(QStringLiteral("PRAGMA quick_check"));
    if (check.atEnd() || check.textColumn(QStringLiteral("quick_check")) != QLatin1String("ok"))
        throw CDbException(SQLITE_CORRUPT, QStringLiteral("search index fails its check"));
}

}  // namespace

QString SearchIndexPath(const QString& programDirectory)
{
    return programDirectory + QStringLiteral("search-index");
}

IndexOutcome PrepareSearchIndex(const QString& programDirectory, const IndexProgress& progress)
{
    const QString path = SearchIndexPath(programDirectory);
    IndexOutcome out;
    // Set before the loop so a new file counts as Missing, not Outdated, when its tables are
    // created below.
    if (!QFileInfo::exists(path))
        out.rebuilt = IndexRebuild::Missing;
    for (int attempt = 0;; ++attempt) {
        try {
            CDbConnection index;
            openIndex(index, path);
            CDbConnection config;
            config.open(ConfigPath(programDirectory));
            requireWhole(index);
            {
                // Checking and recreating the tables share one transaction, so a half-made set is
                // never committed.
                CDbTransaction write(index, CDbTransaction::Lock::Immediate);
                if (!HasCurrentSchema(index)) {
                    if (out.rebuilt == IndexRebuild::None)
                        out.rebuilt = IndexRebuild::Outdated;
                    CreateSchema(index);
                } else if (!matchesConfig(config, ReadStamp(index))) {
                    out.rebuilt = IndexRebuild::Outdated;
                    CreateSchema(index);
                }
                write.commit();
            }
            catchUp(index, config, progress, out);
            return out;
        } catch (const CDbException& e) {
            // Only a first failure with a damage code deletes and retries. The outcome is reset so
            // the failed try's counts are not reported. A second failure, or any other error,
            // returns ok false with SQLite's text.
            if (attempt == 0 && isDamage(e)) {
                removeIndexFiles(path);
                out = IndexOutcome{};
                out.rebuilt = IndexRebuild::Damaged;
                continue;
            }
            out.ok = false;
            out.error = e.errorMessage();
            return out;
        }
    }
}

void RemoveSearchIndex(const QString& programDirectory)
{
    removeIndexFiles(SearchIndexPath(programDirectory));
}

bool CatchUpSearchIndex(const QString& programDirectory)
{
    const QString path = SearchIndexPath(programDirectory);
    // No index yet is not a failure; the next PrepareSearchIndex builds it.
    if (!QFileInfo::exists(path))
        return true;
    try {
        CDbConnection index;
        openIndex(index, path);
        // An index of another version is left for PrepareSearchIndex, which will drop and recreate
        // its tables.
        if (!HasCurrentSchema(index))
            return false;
        CDbConnection config;
        config.open(ConfigPath(programDirectory));
        IndexOutcome out;
        catchUp(index, config, {}, out);
        return out.ok;
    } catch (const CDbException& e) {
        // Damage deletes the files instead of being logged; other failures are logged.
        if (isDamage(e))
            removeIndexFiles(path);
        else
            db_detail::logFailure(programDirectory, e);
        return false;
    }
}

}  // namespace search
