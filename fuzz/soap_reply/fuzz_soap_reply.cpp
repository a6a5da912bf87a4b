// Feeds any bytes to the reading of a web-service reply as the client does: collected through the
// reply sink, then read as the reply of a method, with and without inline markup allowed. A reply
// read as a value must come back the same when the value is sent in a fresh envelope, and the
// tokenizer must move forward on every token.
//
// Read in pieces (bits 5-7 pick their size), the reply must read as it does whole.
//
// First byte: bit 0 markup allowed, bit 1 which method, bit 2 through libcurl and the sink
// (bits 3-4 pick its limit). The rest is the reply body.

#include "fuzz/support/fuzz_support.h"
#include "http/reply_sink.h"
#include "http/soap_envelope.h"
#include "http/soap_reply_reader.h"
#include "net/xml/xml_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <limits>

using namespace http_detail;
using fuzz::fail;

namespace {

QByteArray envelope(const QString& method, const QString& content)
{
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><"
            + method + "Response xmlns=\"http://tempuri.org/\"><" + method + "Result>" + content + "</" + method
            + "Result></" + method + "Response></soap:Body></soap:Envelope>")
        .toUtf8();
}

// The body as the sink collects it from a transfer (a file here, read in small pieces).
void checkSink(const QByteArray& body, int limitChoice)
{
    static QTemporaryDir dir(fuzz::scratchTemplate("fuzz_soap_reply"));
    static const QString path = dir.filePath(QStringLiteral("reply"));
    static const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
    static CURL* easy = curl_easy_init();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size())
        fail("cannot write", path);
    file.close();

    const qint64 limits[] = {body.size(), qMax<qint64>(0, body.size() - 1), 1024, 1 << 20};
    ReplySink sink;
    sink.limit = limits[limitChoice];
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 1024L);
    sink.attach(easy);
    const CURLcode code = curl_easy_perform(easy);
    const bool tooLarge = body.size() > sink.limit;
    if (tooLarge != (sink.overflow || code == CURLE_FILESIZE_EXCEEDED))
        fail("sink limit", QStringLiteral("%1 bytes, limit %2, code %3").arg(body.size()).arg(sink.limit).arg(code));
    if (!tooLarge && (code != CURLE_OK || sink.data != body))
        fail("sink lost bytes", QStringLiteral("code %1, %2 of %3 bytes").arg(code).arg(sink.data.size()).arg(body.size()));
    if (tooLarge && !body.startsWith(sink.data))
        fail("sink kept bytes not sent");
}

void checkScanner(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body);
    xml::XmlReader reader(text);
    QString decoded, escaped, again;
    for (;;) {
        const qsizetype before = reader.tokenEnd();
        const xml::XmlReader::Token token = reader.next();
        if (token == xml::XmlReader::End || token == xml::XmlReader::Error)
            break;
        if (reader.tokenBegin() < before || reader.tokenEnd() <= reader.tokenBegin() || reader.tokenEnd() > text.size())
            fail("reader did not move forward", QString::number(reader.tokenBegin()));
        if (token == xml::XmlReader::Text && xml::decodeXmlText(reader.content(), decoded)) {
            if (xml::escapeXmlText(decoded, escaped) && (!xml::decodeXmlText(escaped, again) || again != decoded))
                fail("escaped text does not decode to itself", decoded);
        }
    }
}

void checkPieces(const QByteArray& body, const QString& method, bool xmlReply, const SoapReply& whole, int sizeChoice)
{
    const qsizetype sizes[] = {1, 2, 3, 5, 8, 13, 64, 4096};
    const qsizetype size = sizes[sizeChoice];
    SoapResultText text;
    SoapReplyReader reader(method, xmlReply, text, std::numeric_limits<qint64>::max());
    for (qsizetype at = 0; at < body.size(); at += size)
        reader.feed(QByteArrayView(body).sliced(at, qMin(size, body.size() - at)));
    SoapReply pieces = reader.finish();
    if (pieces.ok)
        pieces.result = text.result();
    if (pieces.ok != whole.ok || pieces.fault != whole.fault || pieces.result != whole.result ||
        pieces.reason != whole.reason)
        fail("read in pieces it differs", pieces.reason + QStringLiteral(" / ") + whole.reason);
}

void checkReply(const QByteArray& body, const QString& method, bool xmlReply, int sizeChoice)
{
    const SoapReply reply = readSoapReply(body, method, xmlReply);
    checkPieces(body, method, xmlReply, reply, sizeChoice);
    if (reply.ok != reply.reason.isEmpty() || (reply.fault && reply.ok))
        fail("reply neither read nor refused with a reason", reply.reason);
    if (reply.reason.size() > 1100)
        fail("reason not clipped", QString::number(reply.reason.size()));
    if (!reply.ok)
        return;
    QString escaped;
    if (!xml::escapeXmlText(reply.result, escaped))
        return;  // the reader is lenient about raw characters XML does not allow
    const SoapReply again = readSoapReply(envelope(method, escaped), method, false);
    if (!again.ok || again.result != reply.result)
        fail("result does not survive a fresh envelope", reply.result + QStringLiteral(" -> ") + again.reason + again.result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (flags & 4)
        checkSink(body, (flags >> 3) & 3);
    checkScanner(body);
    checkReply(body, flags & 2 ? QStringLiteral("NewMasterLogin") : QStringLiteral("Get"), flags & 1, flags >> 5);
    return 0;
}
