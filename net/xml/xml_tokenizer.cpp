/*
 * Classifies the node that starts with "<" by the character after it and fills a `Token` with its
 * kind, its length and, for tags, the span of the name. Start tags track quotes; comments, CDATA
 * sections and instructions end at their closing markers via `findMarkerEnd`; "<!" declarations
 * end at their own closing ">". A node that is never closed gets kind −1 and runs to the end of
 * the text. A node whose opening is wrong also gets kind −1, but `badNode` bounds it. In both
 * cases the `TokenError` names the cause.
 */
#include "net/xml/xml_tokenizer.h"

namespace xml {

namespace {

// A node whose opening is wrong: it runs to the next ">" but stops before a "<", so that one
// stray "<" does not swallow the markup after it.
void badNode(const char16_t *d, int end, int pos, Token &t, TokenError error)
{
    // For "<1a>x" at 0, the scan stops at the ">" at 3 and includes it, giving a length of 4.
    int p = pos + 1;
    while (p < end && d[p] != u'>' && d[p] != u'<')
        ++p;
    if (p < end && d[p] == u'>')
        ++p;
    t.kind = -1;
    t.length = p - pos;
    t.error = error;
}

void unterminated(int end, int pos, Token &t, TokenError error)
{
    t.kind = -1;
    // The length runs to the end of the text, so a caller that skips the node consumes everything
    // left.
    t.length = end - pos;
    t.error = error;
}

void finish(Token &t, int kind, int pos, int after, TokenError ifUnterminated, int end)
{
    if (after < 0) {
        unterminated(end, pos, t, ifUnterminated);
        return;
    }
    t.kind = kind;
    t.length = after - pos;
}

// Start tag: quotes are tracked so that ">" in a value does not end it; "/>" makes it empty
// unless the "/" directly follows an unquoted "=" (then it is an unquoted value).
void startTag(const char16_t *d, int end, int pos, Token &t)
{
    t.nameStart = pos + 1;
    // The scan starts at `pos + 2` because `readNode` has already checked the first name
    // character.
    const int nameEnd = nameEndFrom(d, pos + 2, end);
    t.nameLength = nameEnd - t.nameStart;
    char16_t quote = 0;
    for (int p = nameEnd; p < end; ++p) {
        const char16_t c = d[p];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == u'>') {
            t.kind = 1;
            t.length = p + 1 - pos;
            // `p` is at least `pos + 2` here, so `p − 2` stays inside the node. "<a/>" is empty,
            // but in "<a b=/>" the "/" is a value, so the tag is not empty.
            t.empty = d[p - 1] == u'/' && d[p - 2] != u'=';
            return;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        }
    }
    unterminated(end, pos, t, TokenError::UnterminatedElement);
}

void endTag(const char16_t *d, int end, int pos, Token &t)
{
    t.nameStart = pos + 2;
    t.nameLength = nameEndFrom(d, pos + 2, end) - t.nameStart;
    // The end tag ends at the first ">", with no quote tracking.
    const int gt = findChar(d, pos + 2, end, u'>');
    finish(t, 0, pos, gt < 0 ? -1 : gt + 1, TokenError::UnterminatedEndTag, end);
}

// Document type: ends at a ">" outside quotes and outside the internal subset in brackets.
int doctypeEnd(const char16_t *d, int from, int end)
{
    char16_t quote = 0;
    int depth = 0;
    for (int p = from; p < end; ++p) {
        const char16_t c = d[p];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            // A "]" with no open "[" is ignored.
            if (depth)
                --depth;
        } else if (c == u'>' && !depth) {
            return p + 1;
        }
    }
    return -1;
}

void bangNode(const char16_t *d, int end, int pos, Token &t)
{
    // There must be a character after "<!" to classify it.
    if (pos + 2 >= end)
        return unterminated(end, pos, t, TokenError::UnterminatedTag);
    switch (d[pos + 2]) {
    case u'-':
        if (pos + 3 >= end)
            return unterminated(end, pos, t, TokenError::UnterminatedTag);
        if (d[pos + 3] != u'-')
            return badNode(d, end, pos, t, TokenError::CommentTag);
        // The search starts two units past "<!--", so in "<!-->" the opener's own dashes cannot
        // close the comment, while "<!---->" is closed.
        return finish(t, 32, pos, findMarkerEnd(d, pos + 4, end, u'-', u'-'),
                      TokenError::UnterminatedComment, end);
    case u'[':
        if (pos + 3 >= end)
            return unterminated(end, pos, t, TokenError::UnterminatedTag);
        // Only the "C" is checked here; the rest of "CDATA[" is left to the reader of the token.
        if (d[pos + 3] != u'C')
            return badNode(d, end, pos, t, TokenError::Tag);
        return finish(t, 8, pos, findMarkerEnd(d, pos + 4, end, u']', u']'),
                      TokenError::UnterminatedCData, end);
    case u'D':
        return finish(t, 64, pos, doctypeEnd(d, pos + 3, end), TokenError::UnterminatedDoctype, end);
    case u'E':
    case u'A':
    case u'N': {
        // These declarations end at the first ">", with no quote or bracket tracking.
        const int gt = findChar(d, pos + 3, end, u'>');
        return finish(t, 64, pos, gt < 0 ? -1 : gt + 1, TokenError::UnterminatedDoctype, end);
    }
    default:
        return badNode(d, end, pos, t, TokenError::BangTag);
    }
}

} // namespace

void readNode(const char16_t *d, int end, int pos, Token &t)
{
    // The name fields are cleared first so nodes without a name never carry stale values.
    t.nameStart = t.nameLength = 0;
    // A "<" as the last unit of the text is unterminated.
    if (pos + 1 >= end)
        return unterminated(end, pos, t, TokenError::UnterminatedTag);
    const char16_t c = d[pos + 1];
    if (c == u'/')
        return endTag(d, end, pos, t);
    if (c == u'?')
        return finish(t, 16, pos, findMarkerEnd(d, pos + 2, end, u'?'),
                      TokenError::UnterminatedInstruction, end);
    if (c == u'!')
        return bangNode(d, end, pos, t);
    if (isNameStart(d, pos + 1, end))
        return startTag(d, end, pos, t);
    // Anything else after "<" is bounded by `badNode`, not run to the end of the text.
    badNode(d, end, pos, t, TokenError::TagNameCharacter);
}

} // namespace xml
