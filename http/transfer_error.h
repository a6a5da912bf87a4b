#pragma once
// Readable reasons for a transfer that did not get a usable reply.
#include "http/curl_session.h"

#include <QString>

namespace http_detail {

// The reason for a transfer that ended without a reply (cancelled, timed out, network error).
// Empty when the transfer completed and left the reply to be judged.
QString describeTransferFailure(const TransferOutcome& outcome, CURL* easy, const TransferLimits& limits);

// Whether the transfer ended in a refused secure connection (certificate, handshake).
bool isTlsFailure(const TransferOutcome& outcome);

// The reason for a proxy's refusal to tunnel or forward.
QString describeProxyRefusal(long status);

// The reason for an HTTP status that is not success.
QString describeHttpStatus(long status);

}  // namespace http_detail
