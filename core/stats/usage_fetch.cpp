/*
 * Runs the two statistics calls in order on one client, applies each reply to the target as it
 * arrives, and reports progress through the status sink.
 */
#include "core/stats/usage_fetch.h"

namespace stats {

namespace {
constexpr int kFailureMs = 5000;
constexpr int kDoneMs = 3000;
}  // namespace

UsageFetchOutcome FetchUsage(CSocketWebservice& client, const UsageRequest& request, UsageTarget target,
                             const StatusSink& status)
{
    const QString gid = QString::number(request.gardenId);
    QString reply;
    QString error;
    // A failed first call returns before anything is applied, so the target keeps the job's
    // figures.
    if (!CallWebMethod(client, request.endpoint, WebMethods::GetSRecordsByGidXml,
                       {gid, request.range.start, request.range.end}, reply, error)) {
        showStatus(status, kFetchFailedText, kFailureMs);
        return UsageFetchOutcome::Failed;
    }
    showStatus(status, kAnalysingText, 0);
    // The result of ApplyUsageRecords is not checked: a reply without REGION leaves the figures as
    // they are, and the second call still runs.
    ApplyUsageRecords(reply, target);

    // CallWebMethod closes the first connection and sets the address again
    if (!CallWebMethod(client, request.endpoint, WebMethods::GetNMTPecrentByGid, {gid}, reply, error)) {
        showStatus(status, kFetchFailedText, kFailureMs);
        return UsageFetchOutcome::Failed;
    }
    ApplyGrowthProfiles(reply, target);
    showStatus(status, kAnalysedText, kDoneMs);
    return UsageFetchOutcome::Fetched;
}

}  // namespace stats
