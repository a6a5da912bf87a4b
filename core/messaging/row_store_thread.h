#pragma once
// Writes the rows of a reply into the program's config on a thread of its own, all in one
// transaction, so that reading the reply and writing its rows each take a core.
#include "core/messaging/message_store.h"
#include "core/messaging/reply_writer.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace messaging {

class RowStoreThread {
public:
    RowStoreThread(const QString& programDirectory, int gardenId);
    // As abandon().
    ~RowStoreThread();
    RowStoreThread(const RowStoreThread&) = delete;
    RowStoreThread& operator=(const RowStoreThread&) = delete;

    // The next row of the reply; nullopt for a row that has no integer MsgId. The first row
    // starts the thread, which takes MessageStoreLock until the end. Waits while many rows
    // are still to be written.
    void add(std::optional<FetchedRow> row);
    // Every row is in: waits until they are written, then commits them, or rolls them back
    // when commit is false. ok is false when the config could not be opened, or a write or the
    // commit failed; nothing is stored then.
    StoreResult finish(bool commit);
    // Drops the rows not written yet and rolls back the others.
    void abandon();
    // Characters held by rows waiting to be written.
    qsizetype held() const;

private:
    using Batch = std::vector<std::optional<FetchedRow>>;
    void push(bool last, bool commit);
    void run();
    StoreResult writeAll();
    bool takeBatch(Batch& batch);

    const QString programDirectory_;
    const int gardenId_;
    std::unique_ptr<QThread> thread_;
    Batch filling_;       // rows not handed to the thread yet
    qsizetype fillingChars_ = 0;

    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::deque<std::pair<Batch, qsizetype>> queue_;  // batches and the characters they hold
    qsizetype queuedChars_ = 0;
    bool ended_ = false;    // no batch follows
    bool commit_ = false;
    std::atomic<bool> dropped_ = false;  // abandoned: nothing more is written
    StoreResult result_;
};

}  // namespace messaging
