// Building in place: new elements and attributes are written into the text and the element
// table is adjusted around the change, so no re-parse is needed.

#include "net/xml/xml_document.h"

#include "net/xml/xml_name.h"
#include "net/xml/xml_text.h"
#include "net/xml/xml_tokenizer.h"

#include <algorithm>
#include <climits>

namespace {

// Exposes the string's UTF-16 storage as `char16_t` so the tokenizer helpers, which work on raw
// arrays, can read it in place.
const char16_t *chars(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.constData());
}

// True only when the whole name is one tag name: it must be non-empty, start with a name-start
// character and hold no name-end character. For "a b", `nameEndFrom` stops at 1, which is not 3,
// so the name is rejected.
bool isElementName(const QString &name)
{
    const char16_t *d = chars(name);
    const int n = int(name.size());
    return n && xml::isNameStart(d, 0, n) && xml::nameEndFrom(d, 0, n) == n;
}

// Accepts any non-empty name that holds none of the characters that end an attribute name, so the
// name reads back as one attribute.
bool isAttributeName(const QString &name)
{
    return !name.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return xml::isAttributeNameEnd(c.unicode());
    });
}

// Each inserted element is followed by this line end.
const QString LineEnd = QStringLiteral("\r\n");

} // namespace

// Positions and lengths in the element table are `int`, so an edit that would bring the text to
// `INT_MAX` units is refused and leaves the text unchanged.
bool CXmlDocument::replaceText(int position, int removed, const QString &inserted)
{
    if (m_text.size() - removed + inserted.size() >= INT_MAX)
        return false;
    m_text.replace(position, removed, inserted);
    return true;
}

// Adds `delta` to the start of `root` and of every descendant, in a depth-first walk without
// recursion. The siblings of `root` itself are not touched.
void CXmlDocument::shiftSubtree(int root, int delta)
{
    int i = root;
    for (;;) {
        m_table[i].start += delta;
        if (m_table[i].child) {
            i = m_table[i].child;
            continue;
        }
        // Climbs out of finished subtrees until it reaches a node with a next sibling, or returns
        // to `root`.
        while (i != root && !m_table[i].next)
            i = m_table[i].parent;
        if (i == root)
            return;
        i = m_table[i].next;
    }
}

// After a change of `delta` units inside element i (or right after it, for a new element):
// everything that follows moves, everything around it grows.
void CXmlDocument::shiftFollowing(int i, int delta)
{
    // Walks up until it reaches index 0. At each level, every later sibling's subtree moves by
    // `delta` and the parent, including entry 0, grows by `delta`.
    while (i) {
        for (int s = m_table[i].next; s; s = m_table[s].next)
            shiftSubtree(s, delta);
        const int parent = m_table[i].parent;
        m_table[parent].length += delta;
        i = parent;
    }
}

// With `ChildFlag` the element is added as the last child of the current element; otherwise it is
// added after the current element under `m_parent`, or as the last child of `m_parent` when there
// is no current element.
bool CXmlDocument::AppendElement(QAnyStringView nameView, const QString &value, int flags)
{
    const QString name = nameView.toString();
    const bool asChild = flags & ChildFlag;
    if (!isElementName(name) || (asChild && !m_current))
        return false;
    const int parent = asChild ? m_current : m_parent;
    if (m_table[parent].flags & FlagNotEnded)
        return false; // it has no content to hold a child
    // `after` is the sibling to insert behind. It is 0 when the parent has no child elements yet.
    const int after = asChild || !m_current ? lastChild(parent) : m_current;

    QString markup;
    int startLength;
    int endLength = 0;
    // An empty value gives `<name/>`, whose start tag is the whole element. Otherwise the start
    // tag is the name plus 2 and the end tag is the name plus 3. For "ab" these are `<ab>` (4) and
    // `</ab>` (5).
    if (value.isEmpty()) {
        markup = QLatin1Char('<') + name + QStringLiteral("/>");
        startLength = int(markup.size());
    } else {
        markup = QLatin1Char('<') + name + QLatin1Char('>') + xml::escape(value, false)
            + QStringLiteral("</") + name + QLatin1Char('>');
        startLength = int(name.size()) + 2;
        endLength = int(name.size()) + 3;
    }
    // This is taken before the line end is appended, so the entry's length covers only the element
    // itself.
    const int elementLength = int(markup.size());
    markup += LineEnd;

    int position;
    int removed = 0;
    int lead = 0; // units of the insert before the new element
    // The parent is a self-closing element that must be opened to take its first child.
    const bool split = !after && isEmptyElement(parent);
    if (after) {
        // The new element goes after the previous sibling's end. Any whitespace that follows that
        // sibling is skipped, so the new element and its line end land after the existing line
        // break.
        position = m_table[after].start + m_table[after].length;
        xml::Token t;
        xml::nextToken(chars(m_text), int(m_text.size()), position, t);
        if (t.kind == NodeWhitespace)
            position += t.length;
    } else if (split) {
        // <x/> becomes <x>, line end, the new child, </x>: the "/" is replaced
        position = m_table[parent].start + startTagLength(parent) - 2;
        // For "<x/>" at 0, `startTagLength` is 4, so position 2 is the "/". The result is
        // "<x>\r\n<x-child/>\r\n</x>", with the original ">" closing the new end tag.
        removed = 1;
        const QString parentName = m_text.mid(m_table[parent].start + 1, nameLength(parent));
        markup = QLatin1Char('>') + LineEnd + markup + QStringLiteral("</") + parentName;
        // The new element starts after ">" and the line end, which is 3 units.
        lead = 1 + int(LineEnd.size());
    } else {
        // Otherwise the element is inserted just before the parent's end tag.
        position = m_table[parent].start + m_table[parent].length - endTagLength(parent);
    }
    // A refused size leaves both the text and the table untouched.
    if (!replaceText(position, removed, markup))
        return false;

    const int i = m_table.allocate();
    Entry &e = m_table[i];
    e.start = position + lead;
    e.length = elementLength;
    // The level is the parent's level plus 1 and saturates at `LevelMask`. A child of entry 0 gets
    // level 0.
    e.flags = parent ? std::min((m_table[parent].flags & LevelMask) + 1, int(LevelMask)) : 0;
    e.parent = parent;
    e.child = 0;
    setTagLengths(i, startLength, endLength);
    if (after) {
        Entry &a = m_table[after];
        e.prev = after;
        e.next = a.next;
        a.next = i;
        // The first child's `prev` holds the last child. When the new element becomes last, that
        // link is moved to it.
        m_table[e.next ? e.next : m_table[parent].child].prev = i;
    } else {
        m_table[parent].child = i;
        // As the only child, the element's `prev` refers to itself, which keeps the
        // first-child-to-last link.
        e.prev = i;
        e.next = 0;
        e.flags |= FlagFirst;
    }
    if (split) {
        const int parentNameLength = nameLength(parent);
        // The parent now has a real end tag. Its start tag loses the "/", and its end tag is "</"
        // + name + ">", which is the name length plus 3.
        setTagLengths(parent, startTagLength(parent) - 1, parentNameLength + 3);
    }
    // `removed` is subtracted because the split replaced one unit. This shifts later siblings and
    // grows every ancestor.
    shiftFollowing(i, int(markup.size()) - removed);

    // Child mode moves only the child cursor. Otherwise the new element becomes current and the
    // child cursor is reset.
    if (asChild) {
        m_child = i;
    } else {
        m_current = i;
        m_child = 0;
    }
    return true;
}

bool CXmlDocument::SetAttribute(QAnyStringView nameView, const QString &value)
{
    const QString name = nameView.toString();
    if (!m_current || !isAttributeName(name))
        return false;
    const QString escaped = xml::escape(value, true);
    const QChar quote(u'"');
    AttributeSpan span;
    int position;
    int removed = 0;
    QString insert;
    // Four cases: a missing attribute is appended as ` name="v"`, a quoted value is replaced
    // between its quotes, an unquoted value is replaced by a quoted one, and a bare name gets
    // `="v"` after it.
    if (!findAttribute(m_current, NameMatcher(name), span)) {
        position = attributesEnd(m_current);
        insert = QLatin1Char(' ') + name + QLatin1Char('=') + quote + escaped + quote;
    } else if (span.quoted) {
        position = span.valueStart;
        removed = span.valueEnd - span.valueStart;
        // If the value's closing quote is missing, the opening quote character is appended to
        // close it.
        insert = span.closed ? escaped : escaped + m_text.at(span.valueStart - 1);
    } else if (span.hasValue) {
        position = span.valueStart;
        removed = span.valueEnd - span.valueStart;
        insert = quote + escaped + quote;
    } else {
        position = span.nameEnd;
        insert = QLatin1Char('=') + quote + escaped + quote;
    }
    if (!replaceText(position, removed, insert))
        return false;

    const int delta = int(insert.size()) - removed;
    // The edit lies inside the start tag, so the start tag and the element grow. Children, which
    // follow the start tag, move by the whole `delta`.
    setTagLengths(m_current, startTagLength(m_current) + delta, endTagLength(m_current));
    m_table[m_current].length += delta;
    for (int c = m_table[m_current].child; c; c = m_table[c].next)
        shiftSubtree(c, delta);
    shiftFollowing(m_current, delta);
    return true;
}
