#pragma once
// Faults a test can ask the demo service to play, keyed by method name (or "download",
// "upload" for the file host).
#include <QString>
#include <map>
#include <mutex>
#include <optional>

namespace service {

enum class FaultMode {
    None,      // only the delay
    Reset,     // headers, then the connection closes
    Cut,       // half of the body, then the connection closes
    Http500,   // a plain HTTP 500 page
    BadXml,    // a body that is not well-formed XML
    NotSoap,   // well-formed XML that is no SOAP envelope
    NotUtf8,   // an envelope with bytes that are not UTF-8
    Fault,     // a SOAP fault with status 500
    Fault200,  // a SOAP fault with status 200
    Huge,      // an endless reply
    Chunked,   // the normal reply, sent with chunked encoding
    Answer,    // the method's result replaced by a given text (any reply a service could send)
};

struct FaultPlan {
    FaultMode mode = FaultMode::None;
    int delayMs = 0;
    int times = -1;  // how many requests it applies to; -1 for all
    QString answer;  // FaultMode::Answer: the result text
};

std::optional<FaultMode> parseFaultMode(const QString& name);

class FaultInjector {
public:
    void set(const QString& key, const FaultPlan& plan);
    void clear();
    // The plan for this request, counting it; nullopt when none applies.
    std::optional<FaultPlan> take(const QString& key);

private:
    std::mutex mutex_;
    std::map<QString, FaultPlan> plans_;
};

void sleepMs(int ms);

}  // namespace service
