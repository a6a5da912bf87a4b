#pragma once
// A small forward-only XML tokenizer for reading reply envelopes. It accepts no document type
// declaration (so no entity of the sender's is ever expanded) and stops at the first fault.
#include <QString>
#include <QStringView>

namespace http_detail {

class XmlScanner {
public:
    enum Token { StartTag, EmptyTag, EndTag, Text, CData, End, Error };

    explicit XmlScanner(QStringView document) : doc_(document) {}

    Token next();

    QStringView name() const { return name_; }      // qualified tag name
    QStringView localName() const;                  // without its prefix
    QStringView content() const { return content_; } // raw text, or the inside of a CDATA section
    qsizetype tokenBegin() const { return begin_; }
    qsizetype tokenEnd() const { return pos_; }
    const QString& error() const { return error_; }

private:
    Token fail(const QString& why);
    bool skipPast(QStringView terminator);
    bool readName();
    bool readAttributes(bool& empty);

    QStringView doc_;
    qsizetype pos_ = 0;
    qsizetype begin_ = 0;
    QStringView name_;
    QStringView content_;
    QString error_;
};

// Replaces the five named entities and numeric character references; false on any other
// reference or one that names no allowed character.
bool decodeXmlText(QStringView raw, QString& out);

// Escapes text for element content; CR becomes a reference so it survives the reader's
// line-end normalisation. False when the text holds a character XML cannot carry.
bool escapeXmlText(QStringView text, QString& out);

bool isXmlName(QStringView name);

}  // namespace http_detail
