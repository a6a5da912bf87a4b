#pragma once
// Takes a reply body up to a limit: collected in memory, or handed on piece by piece.
#include <QByteArray>
#include <QByteArrayView>
#include <curl/curl.h>

#include <functional>

namespace http_detail {

struct ReplySink {
    QByteArray data;   // the body, unless consume is set
    qint64 limit = 0;  // bytes in all
    qint64 received = 0;
    bool overflow = false;
    // Takes each piece instead of data; false ends the transfer.
    std::function<bool(QByteArrayView)> consume;

    // Points the handle's body output at this sink.
    void attach(CURL* easy);
};

}  // namespace http_detail
