/*
 * Decodes and escapes entity text for the document, more leniently than the reader.
 * `appendDecoded` copies runs up to each "&" and passes the "&" to `entity`, which tries a numeric
 * reference and then the five named entities. An "&" that forms no reference is kept as a plain
 * character. `decodeEntities` returns the text as it stands when it holds no "&", and `escape`
 * replaces markup characters, also replacing quotes when asked.
 */
#include "net/xml/xml_text.h"

#include "net/xml/xml_tokenizer.h"

namespace xml {

namespace {

bool startsWith(const char16_t *p, const char16_t *end, const char16_t *word)
{
    // `word` ends at its terminating zero, and the match fails if `end` comes first.
    for (; *word; ++p, ++word)
        if (p == end || *p != *word)
            return false;
    return true;
}

int digitValue(char16_t c, int base)
{
    // The value 99 is at least any base, so non-digits return −1. "| 0x20" folds ASCII capitals,
    // so 'F' gives 15 in base 16.
    int v = 99;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (base == 16 && (c | 0x20) >= u'a' && (c | 0x20) <= u'f')
        v = (c | 0x20) - u'a' + 10;
    return v < base ? v : -1;
}

// A numeric reference after "&#": returns the characters consumed after "&" and the code,
// or 0 when it is not one.
int numericReference(const char16_t *p, const char16_t *end, char32_t &code)
{
    // Skips "&#". Only a lowercase "x" switches to base 16.
    const char16_t *q = p + 2;
    int base = 10;
    if (q < end && *q == u'x') {
        base = 16;
        ++q;
    }
    char32_t value = 0;
    int digits = 0;
    // At most seven digits are read. An eighth digit is then not ";", so "&#12345678;" yields 0.
    for (; q < end && digits < 7; ++q, ++digits) {
        const int v = digitValue(*q, base);
        if (v < 0)
            break;
        value = value * base + char32_t(v);
    }
    // Seven hex digits can go past U+10FFFF, so large values and 0 are refused here.
    if (!digits || q == end || *q != u';' || value == 0 || value > 0x10FFFF)
        return 0;
    code = value;
    // The count includes the "&": for "&#65;", `q` is at index 4, so 5 is returned.
    return int(q + 1 - p);
}

// Length of the entity at p (p[0] == '&') and its character(s) in out, or 0.
int entity(const char16_t *p, const char16_t *end, QString &out)
{
    static constexpr struct { const char16_t *name; char16_t c; } named[] = {
        {u"lt;", u'<'}, {u"amp;", u'&'}, {u"gt;", u'>'}, {u"apos;", u'\''}, {u"quot;", u'"'},
    };
    if (p + 1 < end && p[1] == u'#') {
        char32_t code = 0;
        const int n = numericReference(p, end, code);
        if (n) {
            if (QChar::requiresSurrogates(code)) {
                out.append(QChar(QChar::highSurrogate(code)));
                out.append(QChar(QChar::lowSurrogate(code)));
            } else {
                out.append(QChar(char16_t(code)));
            }
        }
        return n;
    }
    for (const auto &e : named) {
        if (startsWith(p + 1, end, e.name)) {
            out.append(QChar(e.c));
            // The named form consumes 1 plus the name with its ";". "&amp;" consumes 5.
            return 1 + int(std::char_traits<char16_t>::length(e.name));
        }
    }
    return 0;
}

} // namespace

void appendDecoded(QString &out, const char16_t *text, int length)
{
    const char16_t *end = text + length;
    const char16_t *p = text;
    while (p < end) {
        // `findChar` is given `p` as its base, so `amp` is an offset from `p`.
        const int amp = findChar(p, 0, int(end - p), u'&');
        if (amp < 0) {
            out.append(reinterpret_cast<const QChar *>(p), end - p);
            return;
        }
        out.append(reinterpret_cast<const QChar *>(p), amp);
        p += amp;
        const int n = entity(p, end, out);
        if (n) {
            p += n;
        } else {
            // An "&" that starts no reference is copied and the scan moves on by one unit.
            out.append(QChar(u'&'));
            ++p;
        }
    }
}

QString decodeEntities(const char16_t *text, int length)
{
    // With no "&" there is nothing to decode, so the text is copied without scanning again.
    if (findChar(text, 0, length, u'&') < 0)
        return QString(reinterpret_cast<const QChar *>(text), length);
    QString out;
    out.reserve(length);
    appendDecoded(out, text, length);
    return out;
}

QString escape(const QString &value, bool quotes)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'<': out += u"&lt;"; break;
        case u'&': out += u"&amp;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\'':
            // Quotes are escaped only with `quotes`, as needed for attribute values.
            if (quotes)
                out += u"&apos;";
            else
                out += c;
            break;
        case u'"':
            if (quotes)
                out += u"&quot;";
            else
                out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

} // namespace xml
