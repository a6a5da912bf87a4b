#pragma once
// One fetch: the call of "GetAllMessageListXml2" for a window and the store of its reply.
#include "core/messaging/fetch_window.h"
#include "core/messaging/message_store.h"
#include "core/messaging/status_sink.h"
#include "net/web_method.h"

#include <QString>

class CSocketWebservice;

namespace messaging {

// What a fetch needs from the session, copied when the page opens.
struct FetchSettings {
    QString programDirectory;
    ServiceEndpoint endpoint;
    int userId = 0;
    int gardenId = 0;
};

enum class FetchOutcome {
    CallFailed,  // nothing stored, the list is not reloaded
    Stored,      // the reply was stored (or a database error rolled it back): reload
};

// The inbox's automatic fetch: main.ini [Login] auto_get_msg reads exactly "1".
bool AutoFetchEnabled(const QString& programDirectory);

inline const QString kFetchingText = QStringLiteral("正在向服务器获取信息中...");
inline const QString kFetchFailedText = QStringLiteral("向服务器获取消息失败...");
inline const QString kAnalysingText = QStringLiteral("正在分析获取到的信息...");
inline const QString kAnalysedText = QStringLiteral("分析信息完毕...");

// Calls on client (which the page may CloseConnect() meanwhile) and stores the reply while it
// arrives, holding MessageStoreLock from its first row until it is committed or dropped. Shows
// the progress texts; the caller holds SyncLock. error receives the library's reason for a
// failed call, result what the store did.
FetchOutcome FetchMessages(CSocketWebservice& client, const FetchSettings& settings, const FetchWindow& window,
                           const StatusSink& status, StoreResult* result = nullptr, QString* error = nullptr);

}  // namespace messaging
