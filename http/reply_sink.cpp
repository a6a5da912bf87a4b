/*
 * Feeds a reply body into a ReplySink through libcurl's write callback, enforcing the byte limit
 * before anything is stored or handed on.
 */
#include "http/reply_sink.h"

namespace http_detail {
namespace {

size_t collect(char* bytes, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<ReplySink*>(user);
    const size_t n = size * count;
    // With a limit of 65536 and 65000 bytes already taken, a 1000-byte piece is refused whole.
    if (sink->received + qint64(n) > sink->limit) {
        sink->overflow = true;
        return 0;  // ends the transfer with a write error
    }
    sink->received += qint64(n);
    if (sink->consume)
        return sink->consume(QByteArrayView(bytes, qsizetype(n))) ? n : 0;
    sink->data.append(bytes, qsizetype(n));
    return n;
}

}  // namespace

void ReplySink::attach(CURL* easy)
{
    data.clear();
    received = 0;
    overflow = false;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // This also lets libcurl refuse a body whose announced size already exceeds the limit.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limit));
}

}  // namespace http_detail
