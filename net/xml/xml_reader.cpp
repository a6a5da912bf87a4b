/*
 * Pulls nodes one at a time from a peer's XML document. `next()` asks the shared tokenizer for
 * each node's extent, passes over comments and processing instructions in a loop, and then sends
 * start tags, end tags and "<!" nodes to `startTag`, `endTag` and `bang`, which check them against
 * narrower rules. Names and content are views into the document, valid only until the next call.
 * The first failure is stored with its position offset by `base_`, and every later `next()`
 * returns `Error`. Alongside the reader are strict reference decoding, text escaping and a name
 * check.
 */
#include "net/xml/xml_reader.h"

#include "net/xml/xml_tokenizer.h"

namespace xml {
namespace {

// Any unit other than whitespace and the listed markup characters counts, including digits and
// non-ASCII.
bool isNameChar(QChar c)
{
    return !isSpace(c.unicode()) && c != u'<' && c != u'>' && c != u'/' && c != u'=' && c != u'&' && c != u'"'
        && c != u'\'' && c != u'?' && c != u'!';
}

// These are the Char ranges of XML 1.0, which leave out most C0 controls, surrogates, U+FFFE and
// U+FFFF.
bool isAllowedXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

// Takes everything after the first colon, so "a:b:c" gives "b:c".
QStringView XmlReader::localName() const
{
    const qsizetype colon = name_.indexOf(u':');
    return colon < 0 ? name_ : name_.mid(colon + 1);
}

XmlReader::Token XmlReader::fail(const QString& why)
{
    // Only the first message is kept. Later failures still return `Error` without replacing it.
    if (error_.isEmpty())
        error_ = why + QStringLiteral("（位置 %1）").arg(base_ + pos_);
    return Error;
}

void XmlReader::skipSpace(qsizetype end)
{
    while (pos_ < end && isSpace(doc_[pos_].unicode()))
        ++pos_;
}

bool XmlReader::readName(qsizetype end)
{
    const qsizetype start = pos_;
    while (pos_ < end && isNameChar(doc_[pos_]))
        ++pos_;
    name_ = doc_.mid(start, pos_ - start);
    // Fails on an empty name, for example when "<" is directly followed by space.
    return !name_.isEmpty();
}

// Attributes up to the tag's ">" or "/>", all before `end` (the end of the tokenizer's tag).
bool XmlReader::readAttributes(qsizetype end, bool& empty)
{
    while (true) {
        skipSpace(end);
        if (pos_ >= end)
            return false;
        const QChar c = doc_[pos_];
        if (c == u'>') {
            ++pos_;
            empty = false;
            return true;
        }
        if (c == u'/') {
            // A "/" must be directly followed by ">".
            if (pos_ + 1 >= end || doc_[pos_ + 1] != u'>')
                return false;
            pos_ += 2;
            empty = true;
            return true;
        }
        // name = "value"
        const qsizetype nameStart = pos_;
        while (pos_ < end && isNameChar(doc_[pos_]))
            ++pos_;
        if (pos_ == nameStart)
            return false;
        skipSpace(end);
        // Every attribute needs "=" and a quoted value. Bare names and unquoted values are
        // rejected.
        if (pos_ >= end || doc_[pos_] != u'=')
            return false;
        ++pos_;
        skipSpace(end);
        if (pos_ >= end || (doc_[pos_] != u'"' && doc_[pos_] != u'\''))
            return false;
        const QChar quote = doc_[pos_++];
        // The closing quote is searched for only before the tokenizer's end of the tag.
        const qsizetype close = doc_.mid(0, end).indexOf(quote, pos_);
        // A "<" inside a value is rejected.
        if (close < 0 || doc_.mid(pos_, close - pos_).contains(u'<'))
            return false;
        pos_ = close + 1;
    }
}

// "<!": only a comment (passed over by the caller) or a CDATA section is accepted.
XmlReader::Token XmlReader::bang(qsizetype end)
{
    const QStringView rest = doc_.mid(pos_);
    // Comments never reach this point because `next()` has already passed over them, so any other
    // "<!" node is refused.
    if (!rest.startsWith(u"<![CDATA["))
        return fail(QStringLiteral("不接受文档类型声明"));
    // A negative `end` means the tokenizer found no "]]>". The reported position is placed after
    // the 9-unit opener.
    if (end < 0) {
        pos_ += 9;
        return fail(QStringLiteral("CDATA 段没有结束"));
    }
    // The content excludes the 9-unit opener and the 3-unit "]]>". For "<![CDATA[ab]]>" at 0 with
    // an end of 14, the content starts at 9 with length 14 − 3 − 9 = 2, giving "ab".
    content_ = doc_.mid(pos_ + 9, end - 3 - (pos_ + 9));
    pos_ = end;
    return CData;
}

XmlReader::Token XmlReader::endTag(qsizetype end)
{
    // With no tokenizer end, the search runs to the end of the document.
    const qsizetype limit = end < 0 ? doc_.size() : end;
    pos_ += 2;
    if (!readName(limit))
        return fail(QStringLiteral("结束标记没有名称"));
    skipSpace(limit);
    // Only whitespace may follow the name before ">".
    if (pos_ >= limit || doc_[pos_] != u'>')
        return fail(QStringLiteral("结束标记不完整"));
    ++pos_;
    return EndTag;
}

XmlReader::Token XmlReader::startTag(qsizetype end, bool nameStartOk)
{
    const qsizetype limit = end < 0 ? doc_.size() : end;
    ++pos_;
    if (!readName(limit))
        return fail(QStringLiteral("标记没有名称"));
    // The name is read first, so a missing name and a name that starts with a bad character give
    // different messages.
    if (!nameStartOk)
        return fail(QStringLiteral("标记名称无效"));
    const QStringView tagName = name_;
    bool empty = false;
    // The attributes must end exactly where the tokenizer ended the tag.
    if (!readAttributes(limit, empty) || pos_ != limit)
        return fail(QStringLiteral("标记 %1 不完整").arg(tagName.toString()));
    name_ = tagName;
    return empty ? EmptyTag : StartTag;
}

XmlReader::Token XmlReader::next()
{
    // The reader stops for good at the first fault.
    if (!error_.isEmpty())
        return Error;
    name_ = {};
    content_ = {};
    const auto *d = reinterpret_cast<const char16_t *>(doc_.utf16());
    const int size = int(doc_.size());
    xml::Token t;
    // comments and processing instructions are passed over here, not by calling again: a reply
    // made of many of them would otherwise run out of stack
    for (;;) {
        begin_ = pos_;
        xml::nextToken(d, size, int(pos_), t);
        if (t.kind == xml::EndOfText)
            return End;
        // Comments and instructions are recognised by their text. An unterminated one fails, with
        // the position just after its opener.
        const bool comment = doc_.mid(pos_).startsWith(u"<!--");
        if (comment || doc_.mid(pos_).startsWith(u"<?")) {
            if (t.kind < 0) {
                pos_ += comment ? 4 : 2;
                return fail(comment ? QStringLiteral("注释没有结束") : QStringLiteral("处理指令没有结束"));
            }
            pos_ += t.length;
        } else {
            break;
        }
    }
    // where the tokenizer ends this node, or -1 where it found no end
    const qsizetype end = t.kind < 0 && t.error != xml::TokenError::TagNameCharacter ? -1 : pos_ + t.length;
    // Whitespace and text both come back as `Text`, raw and undecoded.
    if (doc_[pos_] != u'<') {
        content_ = doc_.mid(pos_, t.length);
        pos_ = end;
        return Text;
    }
    const QChar after = pos_ + 1 < doc_.size() ? doc_[pos_ + 1] : QChar();
    if (after == u'!')
        return bang(t.kind == 8 ? end : -1);
    if (after == u'/')
        return endTag(end);
    return startTag(end, t.error != xml::TokenError::TagNameCharacter);
}

namespace {

// The reference between "&" and ";".
bool appendReference(QStringView ref, QString& out)
{
    if (ref == u"lt")
        out.append(u'<');
    else if (ref == u"gt")
        out.append(u'>');
    else if (ref == u"amp")
        out.append(u'&');
    else if (ref == u"quot")
        out.append(u'"');
    else if (ref == u"apos")
        out.append(u'\'');
    else if (ref.startsWith(u'#') && ref.size() > 1) {
        // Only a lowercase "x" marks hex. "#X41" is read as decimal digits "X41", which then fail.
        const bool hex = ref[1] == u'x';
        const QStringView digits = ref.mid(hex ? 2 : 1);
        bool ok = false;
        const uint code = digits.toUInt(&ok, hex ? 16 : 10);
        // toUInt also takes signs and blanks; a reference holds digits only
        for (QChar d : digits)
            if (!(d.isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(d))))
                ok = false;
        // An empty digit run such as "#x" is rejected, as are codes outside the allowed ranges,
        // such as "#0" or a surrogate.
        if (!ok || digits.isEmpty() || !isAllowedXmlChar(code))
            return false;
        const char32_t ch = code;
        // `fromUcs4` writes a code above U+FFFF as a surrogate pair.
        out.append(QString::fromUcs4(&ch, 1));
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool appendXmlText(QStringView raw, QString& out)
{
    // A raw "<" is never valid in text.
    if (raw.contains(u'<'))
        return false;
    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype amp = raw.indexOf(u'&', i);
        // runs between references are copied whole
        out.append(raw.sliced(i, (amp < 0 ? raw.size() : amp) - i));
        if (amp < 0)
            break;
        const qsizetype semi = raw.indexOf(u';', amp);
        // A bare "&", an "&" with no ";", or a reference more than 11 units long makes the whole
        // text fail. "&amp;" has `amp` at 0 and `semi` at 4, giving the reference "amp".
        if (semi < 0 || semi - amp > 12 || !appendReference(raw.sliced(amp + 1, semi - amp - 1), out))
            return false;
        i = semi + 1;
    }
    return true;
}

bool decodeXmlText(QStringView raw, QString& out)
{
    out.clear();
    out.reserve(raw.size());
    return appendXmlText(raw, out);
}

bool escapeXmlText(QStringView text, QString& out)
{
    out.clear();
    // One eighth is reserved on top of the length for the few references that usually appear.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&': out.append(u"&amp;"); break;
        case u'<': out.append(u"&lt;"); break;
        case u'>': out.append(u"&gt;"); break;
        case u'\r': out.append(u"&#xD;"); break;
        default:
            // A valid surrogate pair is copied whole; a lone surrogate falls through to the
            // failure below.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out.append(c);
                out.append(text[++i]);
            } else if (c.isSurrogate() || !isAllowedXmlChar(c.unicode())) {
                // On this failure, `out` keeps whatever was escaped before the bad character.
                return false;
            } else {
                out.append(c);
            }
        }
    }
    return true;
}

bool isXmlName(QStringView name)
{
    // Names may not start with a digit, "-", "." or ":", and the loop below rejects a colon
    // anywhere, so prefixed names fail.
    if (name.isEmpty() || name[0].isDigit() || name[0] == u'-' || name[0] == u'.' || name[0] == u':')
        return false;
    for (QChar c : name)
        if (!isNameChar(c) || c == u':')
            return false;
    return true;
}

}  // namespace xml
