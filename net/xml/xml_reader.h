#pragma once
// A strict forward-only reader for XML that comes from a peer (web-service replies). It splits
// the text with the document's tokenizer and accepts less: no document type declaration (so no
// entity of the sender's is ever expanded), well-formed attributes only, and it stops at the
// first fault.
#include <QString>
#include <QStringView>

namespace xml {

class XmlReader {
public:
    enum Token { StartTag, EmptyTag, EndTag, Text, CData, End, Error };

    // base: where the document stands in a longer text, for the positions errors name.
    explicit XmlReader(QStringView document, qsizetype base = 0) : doc_(document), base_(base) {}

    Token next();

    QStringView name() const { return name_; }      // qualified tag name
    QStringView localName() const;                  // without its prefix
    QStringView content() const { return content_; } // raw text, or the inside of a CDATA section
    qsizetype tokenBegin() const { return begin_; }
    qsizetype tokenEnd() const { return pos_; }
    const QString& error() const { return error_; }

private:
    Token fail(const QString& why);
    Token bang(qsizetype end);
    Token endTag(qsizetype end);
    Token startTag(qsizetype end, bool nameStartOk);
    bool readName(qsizetype end);
    bool readAttributes(qsizetype end, bool& empty);
    void skipSpace(qsizetype end);

    QStringView doc_;
    qsizetype base_ = 0;
    qsizetype pos_ = 0;
    qsizetype begin_ = 0;
    QStringView name_;
    QStringView content_;
    QString error_;
};

// Replaces the five named entities and numeric character references; false on any other
// reference or one that names no allowed character.
bool decodeXmlText(QStringView raw, QString& out);
// The same, appended to what out holds; on false, out may hold part of the text.
bool appendXmlText(QStringView raw, QString& out);

// Escapes text for element content; CR becomes a reference so it survives the reader's
// line-end normalisation. False when the text holds a character XML cannot carry.
bool escapeXmlText(QStringView text, QString& out);

bool isXmlName(QStringView name);

}  // namespace xml
