#pragma once
// The web host's pages: notice management, usage detail and the interaction-history frame.
#include "service/methods/service_context.h"

#include <httplib.h>

namespace service {

// "/notice/gardenmaster.aspx": the garden's notices; a form adds one, each row deletes its own.
void addNoticePage(httplib::Server& server, ServiceContext& context);
// "/notice/History.aspx?id=&t=&ct=&begin=&end=": what one usage count counted.
void addUsageDetailPage(httplib::Server& server, ServiceContext& context);
// "/notice/MessageHistory.aspx?…": the frame the client writes a class's messages into.
void addMessageHistoryPage(httplib::Server& server, ServiceContext& context);

}  // namespace service
