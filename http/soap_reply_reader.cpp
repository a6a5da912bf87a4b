/*
 * Reads a SOAP reply in pieces of any size. feed holds back a leading byte order mark and any
 * incomplete UTF-8 sequence, decodes the rest and appends it to a buffer that process scans for
 * text, comments, CDATA and tags. Tags are matched against a stack of open element names. Depth
 * tracks the envelope, Body, the response and either the Fault's string and code or the method's
 * Result element. Result text goes to the sink as it arrives. Once decided_ is set no more text is
 * scanned, and finish turns the state into a SoapReply.
 */
#include "http/soap_reply_reader.h"

#include "net/xml/xml_reader.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace http_detail {
namespace {

// Bounds the open-element stack, so a deeply nested reply cannot grow it without end.
constexpr int kMaxDepth = 256;
constexpr qsizetype kMaxReasonLength = 1000;
constexpr qsizetype kLongestReference = 12;  // what decodeXmlText accepts between "&" and ";"
constexpr qsizetype kLongestOpening = 9;     // "<![CDATA["
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

QString clipped(QString text)
{
    text = text.trimmed();
    if (text.size() > kMaxReasonLength)
        text = text.left(kMaxReasonLength) + QStringLiteral("…");
    return text;
}

SoapReply failure(const QString& reason)
{
    SoapReply reply;
    reply.reason = reason;
    return reply;
}

bool isByteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The longest prefix that does not end inside a UTF-8 sequence.
qsizetype completeUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // Looks back at most four bytes for a lead byte. If a piece ends with the first two bytes of a
    // three-byte sequence (lead 0xE0..0xEF), the result is n-2 and those two bytes wait for the
    // next piece.
    for (qsizetype i = n - 1; i >= 0 && i >= n - 4; --i) {
        const auto c = uchar(bytes[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A complete final sequence, or an ASCII byte, keeps the whole length.
        return i + length > n ? i : n;
    }
    return n;
}

}  // namespace

SoapReplyReader::SoapReplyReader(const QString& method, bool xmlReply, SoapResultSink& sink, qint64 holdLimit)
    : resultName_(method + QStringLiteral("Result")), xmlReply_(xmlReply), sink_(sink),
      holdLimit_(holdLimit)
{
}

bool SoapReplyReader::feed(QByteArrayView bytes)
{
    // This is noted before any early return, so finish can tell an empty or all-whitespace body
    // apart from a broken one.
    if (!sawContent_)
        sawContent_ = std::any_of(bytes.begin(), bytes.end(), [](char c) { return !isByteSpace(c); });
    if (tooLarge_ || sinkStopped_)
        return false;
    // After bad UTF-8 the reader still accepts bytes, so the caller goes on and finish reports the
    // encoding error.
    if (badUtf8_)
        return true;
    // Bytes held from the last piece, or the first bytes before the start has been checked, are
    // joined with the new ones and fed again as one piece.
    if (!pendingBytes_.isEmpty() || !started_) {
        pendingBytes_.append(bytes);
        if (!started_) {
            // A first piece of fewer bytes than a byte order mark, and matching its start, could
            // still be one, so the reader waits for more.
            if (pendingBytes_.size() < kBom.size() && kBom.startsWith(pendingBytes_))
                return true;
            started_ = true;
            if (pendingBytes_.startsWith(kBom))
                pendingBytes_.remove(0, kBom.size());
        }
        // The inner call goes straight to decoding, because pendingBytes_ is now empty and
        // started_ is set.
        const QByteArray pending = std::exchange(pendingBytes_, {});
        return feed(pending);
    }
    const qsizetype complete = completeUtf8(bytes);
    pendingBytes_ = bytes.sliced(complete).toByteArray();
    const QString text = decode(bytes.first(complete));
    if (badUtf8_)
        return true;
    takeText(text, false);
    return !(tooLarge_ || sinkStopped_);
}

// Whole sequences only. A decoder drops a byte order mark at the start of what it is given:
// only at the start of the body, as when the body is decoded at once.
QString SoapReplyReader::decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    // Only the first decoded piece may drop a leading U+FEFF. Later pieces keep it as a character,
    // as a one-shot decode of the whole body would.
    const QStringDecoder::Flags flags = decodedAny_ ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                                                    : QStringDecoder::Flag::Stateless;
    decodedAny_ = true;
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        badUtf8_ = true;
    return text;
}

void SoapReplyReader::takeText(QStringView text, bool final)
{
    if (decided_)
        return;
    buffer_.append(text);
    process(final);
    // offset_ counts the characters consumed so far, so the scanner can place errors within the
    // whole body. searchFrom_ and retryAt_ shift with the buffer so they still point at the same
    // text.
    offset_ += pos_;
    buffer_.remove(0, pos_);
    searchFrom_ = qMax<qsizetype>(0, searchFrom_ - pos_);
    retryAt_ = qMax<qsizetype>(0, retryAt_ - pos_);
    pos_ = 0;
    // Text still buffered plus what the sink holds is measured against holdLimit_. A reply still
    // undecided beyond that limit ends as too large.
    if (!decided_ && buffer_.size() + sink_.held() > holdLimit_) {
        tooLarge_ = true;
        decided_ = true;
    }
}

bool SoapReplyReader::fail(const QString& reason)
{
    failure_ = failure(reason);
    decided_ = true;
    return false;
}

bool SoapReplyReader::failNotSoap(const QString& detail)
{
    return fail(QStringLiteral("服务器返回的内容不是有效的 SOAP 应答：") + detail);
}

// The scanner's reason for markup that cannot be read.
bool SoapReplyReader::failScanning(QStringView rest)
{
    xml::XmlReader scanner(rest, offset_ + pos_);
    scanner.next();
    return failNotSoap(scanner.error());
}

bool SoapReplyReader::toSink(QStringView decoded, QStringView raw)
{
    // Once the result holds elements, the raw text is passed for both arguments, so entities and
    // markup reach the sink as written.
    if (sink_.text(resultHasElements_ ? raw : decoded, raw))
        return true;
    sinkStopped_ = true;
    decided_ = true;
    return false;
}

bool SoapReplyReader::handleText(QStringView raw, bool cdata)
{
    // CDATA content lies between the nine-character opening and the three-character "]]>", so
    // "<![CDATA[a<b]]>" gives "a<b".
    const QStringView content = cdata ? raw.sliced(kLongestOpening, raw.size() - kLongestOpening - 3) : raw;
    const qsizetype depth = open_.size();
    if (depth == 0) {
        // Only whitespace may stand outside the root element.
        if (!content.trimmed().isEmpty())
            return failNotSoap(QStringLiteral("根元素之外有文本"));
        return true;
    }
    // Depth 4 is directly inside the result element: Envelope, Body, response, Result.
    const bool inResult = inResult_ && depth == 4;
    const bool inFault = fault_ && faultField_ && depth >= 4;
    if (!inResult && !inFault)
        return !inResult_ || toSink(raw, raw);  // inside an element of the result
    piece_.resize(0);
    if (cdata)
        piece_.append(content);
    else if (!xml::appendXmlText(content, piece_))
        return failNotSoap(QStringLiteral("文本中有无效的实体引用"));
    if (inFault) {
        *faultField_ += piece_;
        return true;
    }
    return toSink(piece_, raw);
}

// A start or end tag, or markup the scanner refuses. False: wait for more text, or a decision.
bool SoapReplyReader::scanTag(QStringView rest, bool final, qsizetype& consumed)
{
    const bool declaration = rest.startsWith(u"<!");
    // Declarations are scanned at once. Start and end tags wait until a '>' could have arrived.
    if (!final && !declaration) {
        if (buffer_.size() < retryAt_)
            return false;
        // searchFrom_ remembers how far the search for '>' got, so each new piece searches only
        // the new text.
        if (rest.indexOf(u'>', qMax<qsizetype>(1, searchFrom_ - pos_)) < 0) {
            searchFrom_ = buffer_.size();
            return false;
        }
    }
    xml::XmlReader scanner(rest, offset_ + pos_);
    const xml::XmlReader::Token token = scanner.next();
    if (token == xml::XmlReader::Error) {
        // a tag cut short by the end of the text so far fails before any later "<"; read it
        // again once the text has grown enough that retrying stays linear
        if (!final && !declaration && rest.indexOf(u'<', 1) < 0) {
            // A 1000-character buffer with an unfinished tag waits until it reaches 2000
            // characters, so rescans double in size and the total work stays linear.
            retryAt_ = 2 * buffer_.size();
            return false;
        }
        return failNotSoap(scanner.error());
    }
    consumed = scanner.tokenEnd();
    const QStringView raw = rest.first(consumed);
    const qsizetype depth = open_.size();
    if (token == xml::XmlReader::EndTag) {
        if (open_.isEmpty() || open_.last() != scanner.name())
            return failNotSoap(QStringLiteral("结束标记 %1 不匹配").arg(scanner.name().toString()));
        open_.removeLast();
        const qsizetype closedDepth = open_.size();
        // Closing back to depth 1 means Body has ended, so later elements no longer count as the
        // response.
        if (closedDepth == 1 && inBody_)
            inBody_ = false;
        // Closing back to depth 3 ends a fault field or the result element.
        if (closedDepth == 3)
            faultField_ = nullptr;
        if (closedDepth == 3 && inResult_) {
            inResult_ = false;
            resultDone_ = true;
            return true;
        }
        return !inResult_ || toSink(raw, raw);
    }
    const QStringView local = scanner.localName();
    bool passOn = false;
    if (depth == 0) {
        if (sawRoot_)
            return failNotSoap(QStringLiteral("文档有多个根元素"));
        sawRoot_ = true;
        if (local != u"Envelope")
            return failNotSoap(QStringLiteral("根元素是 %1").arg(scanner.name().toString()));
    } else if (depth == 1 && local == u"Body") {
        sawBody_ = true;
        // A self-closed Body counts as seen but opens nothing.
        inBody_ = token == xml::XmlReader::StartTag;
    } else if (depth == 2 && inBody_ && !sawResponse_) {
        // Only the first element in Body is the response, and it decides between a fault and a
        // normal reply.
        sawResponse_ = true;
        fault_ = local == u"Fault";
    } else if (depth == 3 && inBody_ && fault_) {
        // SOAP 1.1 names these fields faultstring and faultcode, and SOAP 1.2 names them Reason
        // and Code; both spellings are accepted.
        faultField_ = local == u"faultstring" || local == u"Reason" ? &faultString_
                    : local == u"faultcode" || local == u"Code"    ? &faultCode_
                                                                   : nullptr;
    } else if (depth == 3 && inBody_ && !fault_ && !inResult_ && !resultDone_ && local == resultName_) {
        // A self-closed result element marks the result done with no text, which reads as an empty
        // value.
        inResult_ = token == xml::XmlReader::StartTag;
        resultDone_ = !inResult_;
    } else if (inResult_) {
        // The first child element switches the sink to raw markup and drops the decoded text it
        // had. If restart returns false, reading stops.
        if (!resultHasElements_) {
            resultHasElements_ = true;
            if (!sink_.restart()) {
                sinkStopped_ = decided_ = true;
                return false;
            }
        }
        passOn = true;
    }
    if (token == xml::XmlReader::StartTag) {
        // Only start tags are checked, since self-closed tags never join the stack.
        if (open_.size() >= kMaxDepth)
            return failNotSoap(QStringLiteral("元素嵌套过深"));
        open_.append(scanner.name().toString());
    }
    return !passOn || toSink(raw, raw);
}

void SoapReplyReader::process(bool final)
{
    while (!decided_ && pos_ < buffer_.size()) {
        const QStringView rest = QStringView(buffer_).sliced(pos_);
        qsizetype used = 0;
        if (rest[0] != u'<') {
            const qsizetype lt = rest.indexOf(u'<');
            if (lt < 0 && !final) {
                // the text goes on: read what is sure not to end inside a reference
                used = rest.size();
                const qsizetype amp = rest.lastIndexOf(u'&');
                // A '&' near the end with no ';' after it may start a reference cut at the piece
                // boundary, so the text stops before it. In "a &amp" only "a " is handed on.
                if (amp >= 0 && rest.size() - amp <= kLongestReference + 1 && rest.indexOf(u';', amp) < 0)
                    used = amp;
                // Nothing is sure to be complete yet, so the reader waits for more.
                if (used == 0)
                    return;
            } else {
                used = lt < 0 ? rest.size() : lt;
            }
            if (!handleText(rest.first(used), false))
                return;
        } else if (rest.startsWith(u"<!--") || rest.startsWith(u"<?")) {
            // comments and processing instructions are passed over, as the scanner does
            const QStringView end = rest[1] == u'?' ? QStringView(u"?>") : QStringView(u"-->");
            const qsizetype lead = rest[1] == u'?' ? 2 : 4;
            // The search starts after the opening, or where the last search stopped.
            const qsizetype at = rest.indexOf(end, qMax(lead, searchFrom_ - pos_));
            if (at < 0) {
                if (final) {
                    failScanning(rest);
                    return;
                }
                // The next search resumes just before the buffer's end, where the terminator may
                // straddle the old and new text.
                searchFrom_ = qMax(pos_ + lead, buffer_.size() - end.size() + 1);
                return;
            }
            used = at + end.size();
            // Comments and processing instructions inside the result reach the sink only as raw
            // text.
            if (inResult_ && !toSink({}, rest.first(used)))
                return;
        } else if (rest.size() < kLongestOpening && !final) {
            return;  // not enough to tell which markup this is
        } else if (rest.startsWith(u"<![CDATA[")) {
            const qsizetype at = rest.indexOf(u"]]>", qMax(kLongestOpening, searchFrom_ - pos_));
            if (at < 0) {
                if (final) {
                    failScanning(rest);
                    return;
                }
                searchFrom_ = qMax(pos_ + kLongestOpening, buffer_.size() - 2);
                return;
            }
            used = at + 3;
            if (!handleText(rest.first(used), true))
                return;
        } else if (!scanTag(rest, final, used)) {
            return;
        }
        pos_ += used;
        // The resume positions belonged to the token just passed, so they are reset.
        searchFrom_ = 0;
        retryAt_ = 0;
    }
}

SoapReply SoapReplyReader::finish()
{
    // Flushes the bytes feed held back, including a body too short to pass the byte order mark
    // test.
    if (!started_ || !pendingBytes_.isEmpty()) {
        started_ = true;
        QByteArray rest = std::exchange(pendingBytes_, {});
        if (rest.startsWith(kBom))
            rest.remove(0, kBom.size());
        const QString text = decode(rest);
        if (!badUtf8_ && !tooLarge_ && !sinkStopped_)
            buffer_.append(text);
    }
    // An empty or whitespace-only body is reported as no content, ahead of any encoding error.
    if (!sawContent_)
        return failure(QStringLiteral("服务器没有返回内容"));
    if (badUtf8_)
        return failure(QStringLiteral("服务器返回的内容不是有效的 UTF-8 文本"));
    // The final pass makes cut-off text and markup be read or failed instead of waiting.
    takeText({}, true);
    if (decided_)
        return failure_;
    if (!sawRoot_)
        return failure(QStringLiteral("服务器返回的内容不是有效的 SOAP 应答：没有根元素"));
    if (!open_.isEmpty())
        return failure(QStringLiteral("服务器返回的内容不是有效的 SOAP 应答：应答不完整"));
    if (!sawBody_)
        return failure(QStringLiteral("服务器返回的内容不是有效的 SOAP 应答：没有 Body 元素"));
    if (fault_) {
        SoapReply reply;
        reply.fault = true;
        // The fault string is preferred over the code, and is trimmed and clipped to 1000
        // characters plus an ellipsis.
        const QString text = clipped(faultString_.isEmpty() ? faultCode_ : faultString_);
        reply.reason = QStringLiteral("服务器返回错误：") + (text.isEmpty() ? QStringLiteral("SOAP Fault") : text);
        return reply;
    }
    if (!sawResponse_)
        return failure(QStringLiteral("服务器返回的内容不是有效的 SOAP 应答：Body 中没有方法的应答"));
    // Child elements in the result are refused unless the caller asked for an XML reply.
    if (resultHasElements_ && !xmlReply_)
        return failure(QStringLiteral("服务器返回的不是单个值"));
    SoapReply reply;
    reply.ok = true;
    return reply;
}

bool SoapResultText::text(QStringView decoded, QStringView raw)
{
    // After restart only the raw text grows, and the decoded text stays cleared.
    if (!markup_)
        decoded_ += decoded;
    raw_ += raw;
    return true;
}

bool SoapResultText::restart()
{
    markup_ = true;
    decoded_.clear();
    return true;
}

}  // namespace http_detail
