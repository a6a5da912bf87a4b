/*
 * Turns a prepared Reply into an httplib response and, given a fault plan, plays its transport
 * fault: the plan's delay comes first, then at most one mode decides how the body leaves. HTTP 500
 * swaps in a fixed error page, reset and cut declare the full length but stop early, huge streams
 * a SOAP opening then filler, and chunked or any trickle sends ten pieces. The body moves into a
 * shared pointer so the provider lambdas keep it alive while httplib sends.
 */
#include "service/reply_writer.h"

#include <memory>

namespace service {
namespace {

constexpr size_t kPieces = 10;
constexpr size_t kHugeLimit = size_t(512) * 1024 * 1024;

}  // namespace

void writeReply(httplib::Response& response, Reply reply, const FaultPlan* plan)
{
    const FaultMode mode = plan ? plan->mode : FaultMode::None;
    if (plan)
        sleepMs(plan->delayMs);
    response.status = reply.status;
    if (mode == FaultMode::Http500) {
        response.status = 500;
        response.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
        return;
    }
    auto body = std::make_shared<std::string>(std::move(reply.body));
    if (mode == FaultMode::Reset || mode == FaultMode::Cut) {
        // Cut sends half the body, e.g. 500 of 1000 bytes, and reset sends none, before the
        // provider returns false.
        const size_t sendBytes = mode == FaultMode::Cut ? body->size() / 2 : 0;
        response.set_content_provider(body->size(), reply.contentType,
                                      [body, sendBytes](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset < sendBytes)
                                              sink.write(body->data() + offset, sendBytes - offset);
                                          return false;  // drops the connection short of the length
                                      });
        return;
    }
    if (mode == FaultMode::Huge) {
        response.set_chunked_content_provider(reply.contentType, [](size_t offset, httplib::DataSink& sink) {
            static const std::string head =
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><R><RResult>";
            if (offset == 0)
                return sink.write(head.data(), head.size());
            // The head goes out at offset 0; then 64 KiB filler pieces follow until the offset
            // passes 512 MiB, about 8192 pieces.
            if (offset > kHugeLimit) {
                sink.done();
                return true;
            }
            static const std::string filler(64 * 1024, 'x');
            return sink.write(filler.data(), filler.size());
        });
        return;
    }
    if (reply.trickleMs > 0 || mode == FaultMode::Chunked) {
        // A 1000 ms trickle gives a 100 ms pause before each piece but the first; a chunked fault
        // with no trickle pauses 0 ms.
        const int pauseMs = reply.trickleMs / int(kPieces);
        // Ceiling of size over ten, at least 1: a 1001-byte body leaves as nine 101-byte pieces
        // and one of 92, and an empty body ends at the first call.
        const size_t piece = std::max<size_t>(1, (body->size() + kPieces - 1) / kPieces);
        response.set_chunked_content_provider(reply.contentType,
                                              [body, pauseMs, piece](size_t offset, httplib::DataSink& sink) {
                                                  if (offset >= body->size()) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  if (offset > 0)
                                                      sleepMs(pauseMs);
                                                  const size_t n = std::min(piece, body->size() - offset);
                                                  return sink.write(body->data() + offset, n);
                                              });
        return;
    }
    response.set_content(*body, reply.contentType);
}

}  // namespace service
