#include "core/messaging/message_fetch.h"

#include "core/messaging/streamed_reply_store.h"
#include "session/main_ini.h"
#include "db/search/search_index.h"
#include "http/socket_webservice.h"

namespace messaging {

bool AutoFetchEnabled(const QString& programDirectory)
{
    return session::readLoginValue(programDirectory, QStringLiteral("auto_get_msg"), session::kMainIniBuffer) ==
           QLatin1String("1");
}

FetchOutcome FetchMessages(CSocketWebservice& client, const FetchSettings& settings, const FetchWindow& window,
                           const StatusSink& status, StoreResult* result, QString* error)
{
    // rows are stored while the reply arrives, in a transaction only a whole reply commits
    StreamedReplyStore store(settings.programDirectory, settings.gardenId);
    QString reason;
    if (!CallWebMethodStreamed(client, settings.endpoint, WebMethods::GetAllMessageListXml2,
                               {QString::number(settings.userId), window.start, window.end}, store, reason)) {
        store.abandon();
        if (error)
            *error = reason;
        showStatus(status, kFetchFailedText, 2000);
        return FetchOutcome::CallFailed;
    }
    showStatus(status, kAnalysingText, 0);
    const StoreResult stored = store.finish();
    // outside the lock: the lists reload meanwhile; a search joins the index with config, so it
    // misses the new messages for a moment and never shows one config lacks
    if (stored.ok)
        search::CatchUpSearchIndex(settings.programDirectory);
    if (result)
        *result = stored;
    showStatus(status, kAnalysedText, 2000);
    return FetchOutcome::Stored;
}

}  // namespace messaging
