#pragma once
// One statistics fetch: the usage records of the range, then the growth-profile percentages,
// each applied to the garden's records as it arrives.
#include "core/stats/usage_range.h"
#include "core/stats/usage_reply.h"
#include "core/stats/usage_status.h"
#include "http/socket_webservice.h"
#include "net/web_method.h"

namespace stats {

struct UsageRequest {
    ServiceEndpoint endpoint;
    int gardenId = 0;
    UsageRange range;
};

enum class UsageFetchOutcome {
    Failed,   // a call failed; what the first call brought stays applied
    Fetched,  // both calls answered: the figures are ready to show
};

// Runs on the caller's client, which another thread may CloseConnect() to stop it. Reports
// progress and failure through status.
UsageFetchOutcome FetchUsage(CSocketWebservice& client, const UsageRequest& request, UsageTarget target,
                             const StatusSink& status);

}  // namespace stats
