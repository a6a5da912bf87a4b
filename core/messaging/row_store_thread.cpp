/*
 * Hands reply rows from the reading thread to one writer thread through a bounded queue of
 * batches, guarded by one mutex and condition variable. add() fills a local batch and push()
 * queues it, blocking while eight batches wait; takeBatch() pops them on the writer, and
 * writeAll() feeds each row to a ReplyWriter inside one immediate transaction. finish() records
 * the end and the commit choice, then joins the thread; abandon() empties the queue and sets
 * dropped_ so the writer stops without committing. held() sums the characters of unqueued and
 * queued rows.
 */
#include "core/messaging/row_store_thread.h"

#include "core/messaging/store_row_hook.h"
#include "db/db_exception.h"
#include "db/db_transaction.h"
#include "net/error_log.h"
#include "session/locks.h"

#include <QThread>

#include <mutex>

namespace messaging {

namespace {

// Rows go over in batches; a few batches may wait, so memory stays small when writing is slower.
constexpr size_t kBatchRows = 128;
constexpr size_t kWaitingBatches = 8;

qsizetype charsOf(const FetchedRow& row)
{
    qsizetype chars = row.inTime.size() + row.httpHost.size() + row.att.size() + row.msgInfo.size() +
                      row.sendName.size();
    for (const FetchedReceiver& receiver : row.receivers)
        chars += receiver.name.size() + 8;
    return chars;
}

}  // namespace

RowStoreThread::RowStoreThread(const QString& programDirectory, int gardenId)
    : programDirectory_(programDirectory), gardenId_(gardenId)
{
}

RowStoreThread::~RowStoreThread()
{
    abandon();
}

void RowStoreThread::add(std::optional<FetchedRow> row)
{
    if (row)
        fillingChars_ += charsOf(*row);
    filling_.push_back(std::move(row));
    if (filling_.size() >= kBatchRows)
        push(false, false);
}

void RowStoreThread::push(bool last, bool commit)
{
    if (!thread_) {
        // The thread starts on the first push, so a reply of fewer than 128 rows starts it only in
        // finish().
        thread_.reset(QThread::create([this] { run(); }));
        thread_->start();
    }
    std::unique_lock lock(mutex_);
    // The reader waits here until the writer takes a batch, so at most 8 batches queue up.
    while (queue_.size() >= kWaitingBatches)
        changed_.wait(lock);
    if (!filling_.empty()) {
        queue_.emplace_back(std::move(filling_), fillingChars_);
        queuedChars_ += fillingChars_;
    }
    filling_.clear();
    fillingChars_ = 0;
    if (last) {
        ended_ = true;
        commit_ = commit;
    }
    changed_.notify_all();
}

StoreResult RowStoreThread::finish(bool commit)
{
    push(true, commit);
    thread_->wait();
    thread_.reset();
    return result_;
}

void RowStoreThread::abandon()
{
    filling_.clear();
    fillingChars_ = 0;
    if (!thread_)
        return;
    {
        std::unique_lock lock(mutex_);
        // The writer reads dropped_ between rows without the lock, so it stops mid-batch; commit_
        // false makes writeAll return without committing.
        dropped_ = true;
        queue_.clear();
        queuedChars_ = 0;
        ended_ = true;
        commit_ = false;
        changed_.notify_all();
    }
    thread_->wait();
    thread_.reset();
}

qsizetype RowStoreThread::held() const
{
    std::unique_lock lock(mutex_);
    return fillingChars_ + queuedChars_;
}

bool RowStoreThread::takeBatch(Batch& batch)
{
    std::unique_lock lock(mutex_);
    while (queue_.empty() && !ended_)
        changed_.wait(lock);
    // With ended_ set, batches still queued are handed out before false is returned.
    if (queue_.empty())
        return false;
    batch = std::move(queue_.front().first);
    queuedChars_ -= queue_.front().second;
    queue_.pop_front();
    // Wakes a push() waiting for room.
    changed_.notify_all();
    return true;
}

void RowStoreThread::run()
{
    const StoreResult result = writeAll();
    std::unique_lock lock(mutex_);
    result_ = result;
}

StoreResult RowStoreThread::writeAll()
{
    // Held through the commit, so another holder of MessageStoreLock waits until this store ends.
    std::unique_lock storeLock(session::MessageStoreLock());
    std::optional<CDbConnection> connection;
    std::optional<CDbTransaction> transaction;
    std::optional<ReplyWriter> writer;
    bool failed = false;
    const auto logged = [this, &failed](const CDbException& e) {
        WriteErrorLog(programDirectory_, e.errorMessage());
        failed = true;
    };
    try {
        connection.emplace();
        openForStore(*connection, programDirectory_);
        transaction.emplace(*connection, CDbTransaction::Lock::Immediate);
        writer.emplace(*connection, gardenId_);
    } catch (const CDbException& e) {
        logged(e);
        writer.reset();
        transaction.reset();
        connection.reset();
        // After a failed open the lock is let go early, but batches are still taken below so
        // push() never blocks on a full queue.
        storeLock.unlock();
    }
    const bool opened = !failed;
    Batch batch;
    while (takeBatch(batch)) {
        for (std::optional<FetchedRow>& row : batch) {
            if (failed || dropped_)
                break;
            try {
                writer->write(std::move(row));
            } catch (const CDbException& e) {
                logged(e);
                break;
            }
            runStoreRowHook(programDirectory_);
        }
    }
    if (!opened)
        return {};
    bool commit = false;
    {
        std::unique_lock lock(mutex_);
        commit = commit_;
    }
    // A rollback reports ok with zero counts, even after a write failed, since nothing was to be
    // stored.
    if (!commit) {
        StoreResult nothing;
        nothing.ok = true;
        return nothing;
    }
    if (failed)
        return {};
    StoreResult result;
    try {
        result = writer->flush();
        writer.reset();  // its statements end before the transaction does
        transaction->commit();
    } catch (const CDbException& e) {
        logged(e);
        return {};
    }
    result.ok = true;
    return result;
}

}  // namespace messaging
