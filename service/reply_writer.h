#pragma once
// Writes a prepared reply, playing the transport faults of a plan on the way.
#include "service/fault_injection.h"

#include <httplib.h>
#include <string>

namespace service {

struct Reply {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;
    int trickleMs = 0;  // spread the body over this time, in pieces
};

// plan may be null. Delay, reset, cut, HTTP 500, endless and chunked replies are played here.
void writeReply(httplib::Response& response, Reply reply, const FaultPlan* plan);

}  // namespace service
