#pragma once

// The node tokenizer shared by parsing, text reading and editing. Internal to the XML library.

#include <QChar>
#include <QStringView>

namespace xml {

inline bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A tag name ends at one of " \t\n\r<>=\\/?!" (or the end of the text).
inline bool isNameEnd(char16_t c)
{
    if (c > u'\\')
        return false;
    switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r': case u'<': case u'>':
    case u'=': case u'\\': case u'/': case u'?': case u'!':
        return true;
    default:
        return false;
    }
}

// An attribute name ends at whitespace, "=", "/", "<", ">" or a quote.
inline bool isAttributeNameEnd(char16_t c)
{
    return isSpace(c) || c == u'=' || c == u'/' || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
}

inline bool isNameStart(const char16_t *d, int p, int end)
{
    const char16_t c = d[p];
    if (c < 0x80)
        return (u'a' <= (c | 0x20) && (c | 0x20) <= u'z') || c == u'_' || c == u':';
    if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(d[p + 1]))
        return QChar::isLetter(QChar::surrogateToUcs4(c, d[p + 1]));
    return QChar::isLetter(c);
}

inline int nameEndFrom(const char16_t *d, int p, int end)
{
    while (p < end && !isNameEnd(d[p]))
        ++p;
    return p;
}

// Offset of c in [from, end), or -1. Most runs in markup are short: those are scanned here,
// longer ones by Qt's vectorised search.
inline int findChar(const char16_t *d, int from, int end, char16_t c)
{
    const int shortEnd = end - from > 16 ? from + 16 : end;
    for (int p = from; p < shortEnd; ++p) {
        if (d[p] == c)
            return p;
    }
    if (shortEnd == end)
        return -1;
    const qsizetype i = QStringView(d + shortEnd, end - shortEnd).indexOf(QChar(c));
    return i < 0 ? -1 : shortEnd + int(i);
}

inline bool sameUnits(const char16_t *a, const char16_t *b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

enum class TokenError {
    None,
    TagNameCharacter, // "<" then a character that cannot start a tag
    BangTag,          // "<!" then none of - [ D E A N
    CommentTag,       // "<!-" not followed by "-"
    Tag,              // "<![" not followed by "C"
    UnterminatedElement,
    UnterminatedEndTag,
    UnterminatedCData,
    UnterminatedInstruction,
    UnterminatedComment,
    UnterminatedDoctype,
    UnterminatedTag,
};

constexpr int EndOfText = -2;

struct Token {
    int kind = EndOfText;  // a CXmlDocument::NodeKind, or EndOfText
    int start = 0;
    int length = 0;
    int nameStart = 0;     // start and end tags
    int nameLength = 0;
    bool empty = false;    // a start tag closed by "/>"
    TokenError error = TokenError::None;
};

// Finds the end of a node that ends with the two- or three-character marker whose last
// character is '>' ("?>", "-->", "]]>"), searching from `from`; returns the offset after it or -1.
inline int findMarkerEnd(const char16_t *d, int from, int end, char16_t a, char16_t b = 0)
{
    const int lead = b ? 2 : 1;
    for (int p = from + lead; p < end;) {
        const int gt = findChar(d, p, end, u'>');
        if (gt < 0)
            return -1;
        if (d[gt - 1] == (b ? b : a) && (!b || d[gt - 2] == a))
            return gt + 1;
        p = gt + 1;
    }
    return -1;
}

// Reads the node at `pos` (< end) of d[0, end).
void readNode(const char16_t *d, int end, int pos, Token &t);

inline void nextToken(const char16_t *d, int end, int pos, Token &t)
{
    t.start = pos;
    t.empty = false;
    t.error = TokenError::None;
    if (pos >= end) {
        t.kind = EndOfText;
        t.length = 0;
        return;
    }
    const char16_t c = d[pos];
    if (c != u'<') {
        // whitespace turns into text at the first other character; text runs to the next "<"
        int p = pos;
        while (p < end && isSpace(d[p]))
            ++p;
        if (p == end || d[p] == u'<') {
            t.kind = 4;
        } else {
            const int lt = findChar(d, p, end, u'<');
            p = lt < 0 ? end : lt;
            t.kind = 2;
        }
        t.length = p - pos;
        return;
    }
    readNode(d, end, pos, t);
}

} // namespace xml
