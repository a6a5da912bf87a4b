/*
 * When PONDMERE_TEST_STORE_PAUSE is positive, installs a store-row hook that counts the rows read
 * across the whole process and, at the Nth, writes the marker file and blocks that thread for two
 * minutes.
 */
#include "automation/store_pause.h"

#include "core/messaging/store_row_hook.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

namespace automation {
namespace {

int pauseAt = 0;
std::atomic<int> rowsRead{0};

void pauseAtRow(const QString& programDirectory)
{
    // The counter is atomic, so concurrent calls each get a distinct count; only the exact Nth row
    // pauses.
    if (++rowsRead != pauseAt)
        return;
    QFile marker(QDir(programDirectory).filePath(QStringLiteral("store-paused")));
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
    std::this_thread::sleep_for(std::chrono::minutes(2));
}

}  // namespace

void attachStorePause()
{
    pauseAt = qEnvironmentVariableIntValue("PONDMERE_TEST_STORE_PAUSE");
    if (pauseAt > 0)
        messaging::setStoreRowHook(&pauseAtRow);
}

}  // namespace automation
