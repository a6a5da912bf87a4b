#pragma once
// Collects a reply body in memory up to a limit.
#include <QByteArray>
#include <curl/curl.h>

namespace http_detail {

struct ReplySink {
    QByteArray data;
    qint64 limit = 0;
    bool overflow = false;

    // Points the handle's body output at this sink.
    void attach(CURL* easy);
};

}  // namespace http_detail
