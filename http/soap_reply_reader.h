#pragma once
// Reads a SOAP reply as its bytes arrive, handing the <methodResult> content on in pieces, so a
// large result never has to be held whole.
#include "http/soap_envelope.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace http_detail {

// Where the result's content goes.
class SoapResultSink {
public:
    virtual ~SoapResultSink() = default;
    // The next piece of the result: decoded text, and the same piece as written. Once the result
    // turns out to hold elements, restart() is called and every later piece comes as written
    // (decoded and raw alike), from its first element on. False stops the reading.
    virtual bool text(QStringView decoded, QStringView raw) = 0;
    virtual bool restart() = 0;
    // Characters the sink holds back until more arrive; they count against the reader's limit.
    virtual qsizetype held() const { return 0; }
};

class SoapReplyReader {
public:
    // holdLimit: the most characters (the reader's and the sink's together) that may wait for
    // the rest of a token; past it the reply counts as too large.
    SoapReplyReader(const QString& method, bool xmlReply, SoapResultSink& sink, qint64 holdLimit);

    // Takes the next bytes of the body. False once reading has stopped: tooLarge(), or the sink
    // stopped it; the outcome is decided and later bytes are not needed.
    bool feed(QByteArrayView bytes);
    // The body is complete: the reply as readSoapReply() reads it, the result left to the sink.
    SoapReply finish();

    bool tooLarge() const { return tooLarge_; }

private:
    QString decode(QByteArrayView bytes);
    void takeText(QStringView text, bool final);
    void process(bool final);
    bool fail(const QString& reason);
    bool failNotSoap(const QString& detail);
    bool failScanning(QStringView rest);
    bool scanTag(QStringView rest, bool final, qsizetype& consumed);
    bool handleText(QStringView raw, bool cdata);
    bool toSink(QStringView decoded, QStringView raw);

    QString resultName_;
    bool xmlReply_;
    SoapResultSink& sink_;
    qint64 holdLimit_;

    // bytes
    QByteArray pendingBytes_;  // an incomplete UTF-8 sequence, or the first bytes until a BOM is ruled out
    bool started_ = false;
    bool sawContent_ = false;  // a byte other than white space
    bool badUtf8_ = false;
    bool decodedAny_ = false;

    // characters
    QString buffer_;          // what is not read yet, from pos_ on
    qsizetype pos_ = 0;
    qsizetype offset_ = 0;    // position of buffer_[0] in the whole text
    qsizetype searchFrom_ = 0;   // where the search for the end of a waiting token goes on
    qsizetype retryAt_ = 0;      // a tag that failed only for want of text is read again from this size on

    // the envelope
    QList<QString> open_;
    bool sawRoot_ = false, inBody_ = false, sawBody_ = false, sawResponse_ = false, fault_ = false;
    QString faultCode_, faultString_;
    QString* faultField_ = nullptr;
    bool inResult_ = false, resultHasElements_ = false, resultDone_ = false;
    QString piece_;

    bool tooLarge_ = false;
    bool sinkStopped_ = false;
    bool decided_ = false;  // an outcome is known: later text is not read
    SoapReply failure_;
};

// Collects the result as readSoapReply() returns it.
class SoapResultText : public SoapResultSink {
public:
    bool text(QStringView decoded, QStringView raw) override;
    bool restart() override;
    QString result() const { return markup_ ? raw_ : decoded_; }

private:
    QString decoded_;
    QString raw_;
    bool markup_ = false;
};

}  // namespace http_detail
