#pragma once
// The search index file ("search-index" in the program directory): a cache of the text, sender
// and receiver names and attachment names of every message in config, searchable by trigrams.
// Deleting it loses nothing; the first search builds it again. It never decides what is shown:
// searches join it with config, so a message config lacks cannot be found.
#include <QString>
#include <functional>

namespace search {

QString SearchIndexPath(const QString& programDirectory);

// Why the index was built from nothing, if it was.
enum class IndexRebuild {
    None,
    Missing,   // no index yet
    Damaged,   // the file was no database, or a damaged one
    Outdated,  // another version's, or config no longer holds what it had taken in
};

struct IndexOutcome {
    bool ok = false;      // caught up with config
    bool stopped = false;  // the progress callback asked to stop; the next call goes on from there
    IndexRebuild rebuilt = IndexRebuild::None;
    qint64 added = 0;  // messages taken in (new or with new receivers)
    QString error;     // why not ok
};

// Messages taken in so far of those to take in; returning false stops after the current step.
using IndexProgress = std::function<bool(qint64 done, qint64 total)>;

// Before searching: opens the index, creating it when missing; builds it again when it is
// damaged, of another version, or config no longer holds what the index recorded (a replaced or
// restored config); then takes in every message config has gained since. Long on first use:
// call it off the user-interface thread. Works in steps of a few thousand messages, each its own
// transaction, so stores go on meanwhile and a stopped or killed build keeps what it did.
IndexOutcome PrepareSearchIndex(const QString& programDirectory, const IndexProgress& progress = {});

// After a store: takes the new messages and receivers into an existing index. Does nothing when
// there is no index (the first search builds it); removes a damaged one. False when it could not
// catch up (the next search does).
bool CatchUpSearchIndex(const QString& programDirectory);

// Deletes the index file (a search found it damaged); the next PrepareSearchIndex builds it again.
void RemoveSearchIndex(const QString& programDirectory);

}  // namespace search
