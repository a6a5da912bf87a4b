/*
 * Parses text into a flat table of 32-byte entries linked as a tree, then answers cursor queries
 * against the text through that table. Parse resets the table to a size estimated from the text
 * length. Builder then walks the tokenizer's stream, keeping open elements on a stack and linking
 * each new element as the last child of the innermost one; broken nesting is repaired rather than
 * rejected, and the first problem is kept as the message. Entry 0 stands for the document, and the
 * cursor holds parent, current and child indices, where 0 means none. Reading methods slice m_text
 * by each entry's start, length and tag lengths, decoding entities on the way out.
 */
#include "net/xml/xml_document.h"

#include "net/xml/xml_name.h"
#include "net/xml/xml_text.h"
#include "net/xml/xml_tokenizer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

using xml::Token;

namespace {

// From this estimate on, the table starts in whole pages and is never copied.
constexpr int WholePagesFrom = 4096;

// Reinterprets the QString's UTF-16 storage for the tokenizer; the pointer is valid only while the
// string is unchanged.
const char16_t *chars(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.constData());
}

// Each error kind is phrased either as an incorrect construct or as an unterminated one, with the
// token's start offset; None gives an empty string.
QString tokenMessage(const Token &t)
{
    using xml::TokenError;
    const char *incorrect = nullptr;
    const char *unterminated = nullptr;
    switch (t.error) {
    case TokenError::None: return {};
    case TokenError::TagNameCharacter: incorrect = "tag name character"; break;
    case TokenError::BangTag: incorrect = "! tag"; break;
    case TokenError::CommentTag: incorrect = "comment tag"; break;
    case TokenError::Tag: incorrect = "tag"; break;
    case TokenError::UnterminatedElement: unterminated = "Element tag"; break;
    case TokenError::UnterminatedEndTag: unterminated = "Element end tag"; break;
    case TokenError::UnterminatedCData: unterminated = "CDATA Section"; break;
    case TokenError::UnterminatedInstruction: unterminated = "Processing instruction"; break;
    case TokenError::UnterminatedComment: unterminated = "Comment"; break;
    case TokenError::UnterminatedDoctype: unterminated = "Doctype"; break;
    case TokenError::UnterminatedTag: unterminated = "tag"; break;
    }
    if (incorrect)
        return QStringLiteral("Incorrect %1 at offset %2").arg(QLatin1String(incorrect)).arg(t.start);
    return QStringLiteral("%1 at offset %2 unterminated").arg(QLatin1String(unterminated)).arg(t.start);
}

} // namespace

// ---- element table ----

CXmlDocument::Table::Table(const Table &other)
    : m_capacity(other.m_capacity), m_used(other.m_used), m_relocations(other.m_relocations)
{
    // Each page is sized like the source's, so a small first page stays small, and only entries in
    // use are copied. Example: capacity 131072 with 66000 used copies 65536 entries from page 0
    // and 464 from page 1.
    m_pages.reserve(other.m_pages.size());
    for (size_t k = 0; k < other.m_pages.size(); ++k) {
        const int first = int(k) * PageEntries;
        const int size = std::min(PageEntries, m_capacity - first);
        m_pages.emplace_back(new Entry[size]);
        const int used = std::clamp(m_used - first, 0, size);
        std::memcpy(m_pages.back().get(), other.m_pages[k].get(), size_t(used) * sizeof(Entry));
    }
}

CXmlDocument::Table &CXmlDocument::Table::operator=(const Table &other)
{
    // The copy is built in a temporary and then move-assigned, so a throwing allocation leaves
    // this table as it was.
    if (this != &other)
        *this = Table(other);
    return *this;
}

void CXmlDocument::Table::reset(int entries)
{
    // Every page is dropped, so the caller must allocate entry 0 again.
    m_pages.clear();
    m_used = 0;
    m_relocations = 0;
    // At least one entry is kept, so the first page exists for grow() to double.
    entries = std::max(entries, 1);
    // Below 4096 the estimate gets one exact-sized page. From 4096 it gets whole pages, e.g. 70000
    // entries gives 69999/65536+1 = 2 pages and capacity 131072.
    if (entries < WholePagesFrom) {
        m_pages.emplace_back(new Entry[entries]);
        m_capacity = entries;
        return;
    }
    const int pages = (entries - 1) / PageEntries + 1;
    for (int k = 0; k < pages; ++k)
        m_pages.emplace_back(new Entry[PageEntries]);
    m_capacity = pages * PageEntries;
}

void CXmlDocument::Table::grow()
{
    // Once capacity reaches a whole page, growth only adds pages, and existing entries stay where
    // they are.
    if (m_capacity >= PageEntries) {
        m_pages.emplace_back(new Entry[PageEntries]);
        m_capacity += PageEntries;
        return;
    }
    // a small first page doubles until it is whole
    const int size = std::min(PageEntries, std::max(8, m_capacity * 2));
    std::unique_ptr<Entry[]> page(new Entry[size]);
    std::memcpy(page.get(), m_pages[0].get(), size_t(m_used) * sizeof(Entry));
    // Entry references taken before this point into the freed page, so callers re-read entries
    // after allocate().
    m_pages[0] = std::move(page);
    m_capacity = size;
    ++m_relocations;
}

// Indices are handed out in order and stay valid across growth, since copying keeps each entry's
// position.
int CXmlDocument::Table::allocate()
{
    if (m_used == m_capacity)
        grow();
    return m_used++;
}

// ---- parsing ----

// Builds the element table from the token stream. Open elements are kept on a stack; an end
// tag that does not close the innermost one is looked up by name in an index that is only
// built once the document turns out to be broken.
class CXmlDocument::Builder
{
public:
    // Raw pointers into doc.m_text and the table are kept, so the text must not change during
    // run().
    explicit Builder(CXmlDocument &doc)
        : m_doc(doc), m_table(doc.m_table), m_text(chars(doc.m_text)), m_length(int(doc.m_text.size()))
    {
    }

    QString run()
    {
        // Each token's length advances pos to the next token. Elements and end tags build the
        // table and errors are recorded; text, comments and other kinds are passed over.
        Token t;
        for (int pos = 0;; pos += t.length) {
            xml::nextToken(m_text, m_length, pos, t);
            switch (t.kind) {
            case xml::EndOfText:
                finish();
                // The message is empty when no problem was found.
                return m_message;
            case NodeElement:
                startTag(t);
                break;
            case NodeEndTag:
                endTag(t);
                break;
            case NodeError:
                problem([&] { return tokenMessage(t); });
                break;
            default:
                break;
            }
        }
    }

private:
    // An element still waiting for its end tag: its table index and where its name lies in the
    // text.
    struct Open {
        int index;
        int nameStart;
        int nameLength;
    };

    // These views into the document text serve as index keys and stay valid as long as that text
    // is unchanged.
    std::u16string_view nameOf(int start, int length) const
    {
        return {m_text + start, size_t(length)};
    }
    QString nameString(int start, int length) const
    {
        return QString(reinterpret_cast<const QChar *>(m_text + start), length);
    }

    // Every problem marks the document entry ill-formed, but only the first message is kept; make
    // is a callback, so later messages are never formatted.
    template <typename Make>
    void problem(Make make)
    {
        m_table[0].flags |= FlagIllFormed;
        if (m_message.isEmpty())
            m_message = make();
    }

    void startTag(const Token &t)
    {
        // The innermost open element is the parent; with none open, the new element hangs under
        // the document entry 0.
        const int parent = m_open.empty() ? 0 : m_open.back().index;
        const int i = m_table.allocate();
        Entry &e = m_table[i];
        e.start = t.start;
        e.length = t.length;
        // The nesting level is the stack depth, capped at 0xFFFF so it cannot spill into the flag
        // bits.
        e.flags = int32_t(std::min<size_t>(m_open.size(), LevelMask));
        e.parent = parent;
        e.child = 0;
        e.next = 0;
        // Siblings form a list through next, and the first child's prev names the last child, so
        // appending needs no walk. Example: with children 2 and 5, adding 9 sets 5.next = 9,
        // 9.prev = 5 and 2.prev = 9.
        Entry &p = m_table[parent];
        if (p.child) {
            Entry &first = m_table[p.child];
            m_table[first.prev].next = i;
            e.prev = first.prev;
            first.prev = i;
        } else {
            p.child = i;
            e.prev = i;
            e.flags |= FlagFirst;
        }
        // Until its end tag is seen, the entry spans only the start tag, with end-tag length 0.
        m_doc.setTagLengths(i, t.length, 0);
        // Self-closing tags are complete at once and never enter the stack.
        if (!t.empty)
            push({i, t.nameStart, t.nameLength});
    }

    void endTag(const Token &t)
    {
        // An end tag naming the innermost open element closes it without touching the name index.
        if (!m_open.empty()) {
            const Open &top = m_open.back();
            if (top.nameLength == t.nameLength && xml::sameUnits(m_text + top.nameStart, m_text + t.nameStart, t.nameLength)) {
                close(top.index, t);
                pop();
                return;
            }
        }
        // On a mismatch, an end tag naming no open element is dropped. One that closes an element
        // further down makes everything above that element count as never ended.
        const int match = findOpen(t);
        if (match < 0) {
            problem([&] {
                return QStringLiteral("No start tag for end tag '%1' at offset %2")
                    .arg(nameString(t.nameStart, t.nameLength), QString::number(t.start));
            });
            return;
        }
        const Open &top = m_open.back();
        // The message names the innermost open element, not the one matched.
        problem([&] {
            return QStringLiteral("End tag '%1' at offset %2 does not match start tag '%3' at offset %4")
                .arg(nameString(t.nameStart, t.nameLength), QString::number(t.start),
                     nameString(top.nameStart, top.nameLength), QString::number(m_table[top.index].start));
        });
        // Example: with open stack a, b, c and the end tag </a>, match is 0. b and c hand their
        // content to a as flat siblings, a is closed, and all three are popped.
        notEnded(size_t(match) + 1);
        close(m_open[size_t(match)].index, t);
        while (m_open.size() > size_t(match))
            pop();
    }

    void finish()
    {
        // Elements still open at the end of the text are treated as not ended, and their contents
        // move under the document entry.
        if (!m_open.empty()) {
            const Open &top = m_open.back();
            problem([&] {
                return QStringLiteral("Element '%1' at offset %2 not ended")
                    .arg(nameString(top.nameStart, top.nameLength), QString::number(m_table[top.index].start));
            });
            notEnded(0);
            while (!m_open.empty())
                pop();
        }
        // Root checks run only when nothing else was reported, so the first message stays the one
        // shown.
        if (!m_message.isEmpty())
            return;
        // Entry 0's child list must hold exactly one element.
        const int root = m_table[0].child;
        if (!root)
            m_message = QStringLiteral("No root element");
        else if (m_table[root].next)
            m_message = QStringLiteral("Root element has sibling");
    }

    void close(int i, const Token &endTag)
    {
        Entry &e = m_table[i];
        // Length now runs from the start of the start tag to the end of the end tag; the start-tag
        // length stored by startTag is kept.
        e.length = endTag.start + endTag.length - e.start;
        m_doc.setTagLengths(i, m_doc.startTagLength(i), endTag.length);
    }

    // The open elements from `from` on get no end tag: each shrinks to its start tag and its
    // children follow it as siblings, all under the element below them on the stack.
    void notEnded(size_t from)
    {
        // target is the element just below from on the stack, or the document when from is 0.
        // Moved children are chained after last, which starts at the first not-ended element,
        // already target's last child.
        const int target = from ? m_open[from - 1].index : 0;
        int last = m_open[from].index;
        for (size_t k = from; k < m_open.size(); ++k) {
            const int u = m_open[k].index;
            Entry &e = m_table[u];
            const int startLength = m_doc.startTagLength(u);
            e.length = startLength;
            e.flags |= FlagNotEnded;
            m_doc.setTagLengths(u, startLength, 0);
            // Each child, including the next open element on the stack, is relinked after last in
            // document order and loses its first-child mark.
            int c = e.child;
            e.child = 0;
            while (c) {
                Entry &moved = m_table[c];
                const int next = moved.next;
                moved.parent = target;
                moved.flags &= ~FlagFirst;
                moved.prev = last;
                m_table[last].next = c;
                last = c;
                c = next;
            }
        }
        // This closes the level and points target's first child back at the new last child,
        // keeping the circular prev rule.
        m_table[last].next = 0;
        m_table[m_table[target].child].prev = last;
    }

    void push(const Open &o)
    {
        // Once the index exists it must follow every push and pop; each name lists its stack
        // positions in rising order.
        m_open.push_back(o);
        if (m_indexed)
            m_byName[nameOf(o.nameStart, o.nameLength)].push_back(int(m_open.size()) - 1);
    }

    void pop()
    {
        // The top element's position is the last one recorded under its name, so pop_back removes
        // exactly it.
        if (m_indexed)
            m_byName[nameOf(m_open.back().nameStart, m_open.back().nameLength)].pop_back();
        m_open.pop_back();
    }

    // Innermost open element named like the end tag, or -1.
    int findOpen(const Token &t)
    {
        // The index is built on the first mismatch only, so a well-nested document never hashes
        // names.
        if (!m_indexed) {
            for (size_t k = 0; k < m_open.size(); ++k)
                m_byName[nameOf(m_open[k].nameStart, m_open[k].nameLength)].push_back(int(k));
            m_indexed = true;
        }
        const auto it = m_byName.find(nameOf(t.nameStart, t.nameLength));
        // A name whose elements were all popped keeps an empty list, which also gives -1.
        return it == m_byName.end() || it->second.empty() ? -1 : it->second.back();
    }

    CXmlDocument &m_doc;
    Table &m_table;
    const char16_t *m_text;
    int m_length;
    QString m_message;
    std::vector<Open> m_open;
    bool m_indexed = false;
    std::unordered_map<std::u16string_view, std::vector<int>> m_byName;
};

CXmlDocument::CXmlDocument()
{
    // Creates entry 0, the document, with room for 8 entries and no text.
    resetTable(8, 0);
}

CXmlDocument::CXmlDocument(const QString &text)
{
    Parse(text);
}

CXmlDocument::CXmlDocument(const CXmlDocument &other) = default;
CXmlDocument &CXmlDocument::operator=(const CXmlDocument &other) = default;
CXmlDocument::CXmlDocument(CXmlDocument &&other) noexcept = default;
CXmlDocument &CXmlDocument::operator=(CXmlDocument &&other) noexcept = default;
CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::resetTable(int entries, int documentLength)
{
    // Long tag lengths are keyed by entry index, so they must go with the old table.
    m_longTags.clear();
    m_table.reset(entries);
    const int doc = m_table.allocate();
    // Entry 0 is the document: start 0, the whole text's length, and no parent, child, siblings or
    // tag lengths.
    m_table[doc] = Entry{0, documentLength, 0, 0, 0, 0, 0, 0};
}

bool CXmlDocument::Parse(const QString &text)
{
    const QString held = m_result;
    // The cursor is reset so no index from the old table survives into the new one.
    resetCursor();
    QString message;
    if (text.size() >= INT_MAX) {
        // offsets are 32-bit; such a text is not indexed at all
        m_text.clear();
        resetTable(8, 0);
        message = QStringLiteral("Document too large");
    } else {
        m_text = text;
        const int length = int(m_text.size());
        // The estimate is about one entry per 64 units plus 8: a 6400-unit text starts with 108
        // entries and grows if it holds more elements.
        resetTable(length / 64 + 8, length);
        // An empty text is not tokenized; with only entry 0 it is never well formed.
        message = length ? Builder(*this).run() : QStringLiteral("Empty document");
    }
    if (held.isEmpty())
        m_result = message;
    else if (!message.isEmpty())
        m_result = held + QStringLiteral(", ") + message;
    return WellFormed();
}

bool CXmlDocument::WellFormed() const
{
    const Entry &doc = m_table[0];
    // Well formed means entry 0 has one child with no sibling after it, and no problem was flagged
    // during building.
    return doc.child && !m_table[doc.child].next && !(doc.flags & FlagIllFormed);
}

CXmlDocument::TableStats CXmlDocument::tableStats() const
{
    TableStats s;
    s.elements = m_table.used() - 1;
    s.capacity = m_table.capacity();
    s.pages = m_table.pages();
    s.relocations = m_table.relocations();
    s.bytes = qsizetype(m_table.capacity()) * qsizetype(sizeof(Entry));
    return s;
}

// ---- entry fields ----

void CXmlDocument::setTagLengthsSlow(int i, int startLength, int endLength)
{
    // A length at or above a field's maximum stores the maximum, which tells the readers to look
    // in m_longTags. Example: a 1500-unit end tag stores 1023 and keeps 1500 aside.
    const uint32_t s = std::min<uint32_t>(uint32_t(startLength), StartTagMax);
    const uint32_t e = std::min<uint32_t>(uint32_t(endLength), EndTagMax);
    m_table[i].tagLengths = s | (e << 22);
    if (s == StartTagMax || e == EndTagMax)
        m_longTags[i] = {startLength, endLength};
    else if (!m_longTags.empty())
        m_longTags.erase(i);
}

int CXmlDocument::nameLength(int i) const
{
    // start + 1 skips the '<', and the name ends where the tokenizer's name rule stops.
    const int start = m_table[i].start + 1;
    return xml::nameEndFrom(chars(m_text), start, int(m_text.size())) - start;
}

bool CXmlDocument::isEmptyElement(int i) const
{
    // Entry 0 is never empty. An element whose end tag was never found also has end length 0, but
    // it is flagged, so it is not taken for <name/>.
    return i && !endTagLength(i) && !(m_table[i].flags & FlagNotEnded);
}

int CXmlDocument::lastChild(int parent) const
{
    // The first child's prev holds the last child; a childless parent gives 0.
    const int first = m_table[parent].child;
    return first ? m_table[first].prev : 0;
}

// ---- navigation ----

void CXmlDocument::resetCursor()
{
    m_parent = m_current = m_child = 0;
}

int CXmlDocument::findSibling(int parent, int after, const NameMatcher &name) const
{
    const char16_t *d = chars(m_text);
    const int length = int(m_text.size());
    // The search starts at after's next sibling, or at parent's first child when after is 0, so
    // repeated calls step through matching siblings.
    for (int i = after ? m_table[after].next : m_table[parent].child; i; i = m_table[i].next) {
        // An empty name matches the first element reached; otherwise the name is compared at start
        // + 1, just past '<'.
        if (name.any() || name.matches(d, length, m_table[i].start + 1))
            return i;
    }
    return 0;
}

bool CXmlDocument::FindElement(QAnyStringView name)
{
    // The search runs over the current level after the current element, so calling again finds the
    // next match; a found element starts with no current child.
    const int i = findSibling(m_parent, m_current, NameMatcher(name));
    if (!i)
        return false;
    m_current = i;
    m_child = 0;
    return true;
}

bool CXmlDocument::FindChild(QAnyStringView name)
{
    // With no current element, the first element of the level becomes current before the child
    // search.
    if (!m_current && !FindElement())
        return false;
    const int i = findSibling(m_current, m_child, NameMatcher(name));
    if (!i)
        return false;
    m_child = i;
    return true;
}

void CXmlDocument::RestartChildren()
{
    m_child = 0;
}

bool CXmlDocument::EnterChild()
{
    if (!m_current)
        return false;
    // The current child becomes current. With no current child the new current is 0, and
    // FindElement then starts from the first child.
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    return true;
}

bool CXmlDocument::LeaveToParent()
{
    if (!m_parent)
        return false;
    // The element just left becomes the current child, so FindChild continues after it.
    m_child = m_current;
    m_current = m_parent;
    m_parent = m_table[m_current].parent;
    return true;
}

// ---- reading ----

QString CXmlDocument::ElementText() const
{
    return textOf(m_current);
}

QString CXmlDocument::ChildText() const
{
    return textOf(m_child);
}

QString CXmlDocument::Attribute(QAnyStringView name) const
{
    return attributeOf(m_current, name);
}

QString CXmlDocument::ChildAttribute(QAnyStringView name) const
{
    return attributeOf(m_child, name);
}

QString CXmlDocument::textOf(int i) const
{
    if (!i)
        return {};
    const Entry &e = m_table[i];
    const int endLength = endTagLength(i);
    // Only an element with an end tag and no child elements has text; <name/>, not-ended elements
    // and elements with children give an empty string.
    if (!endLength || e.child)
        return {};
    const char16_t *d = chars(m_text);
    const int from = e.start + startTagLength(i);
    const int to = e.start + e.length - endLength;
    if (to <= from)
        return {};
    // With no '<' between the tags, the whole span is plain text and is decoded at once.
    if (xml::findChar(d, from, to, u'<') < 0)
        return xml::decodeEntities(d + from, to - from);
    // mixed content: text nodes decoded, CDATA sections as they are, the rest skipped
    QString out;
    Token t;
    for (int p = from; p < to; p += t.length) {
        // Tokenizing stops at to, the start of the end tag, so the element's own end tag is never
        // read.
        xml::nextToken(d, to, p, t);
        if (t.kind == NodeText) {
            xml::appendDecoded(out, d + t.start, t.length);
        } else if (t.kind == NodeCData) {
            static constexpr char16_t open[] = u"<![CDATA[";
            // For a full "<![CDATA[" opener, the inner text lies between its 9 units and the
            // 3-unit "]]>" and is appended without decoding.
            const bool full = t.length >= 12 && std::memcmp(d + t.start, open, 18) == 0;
            const int inner = t.start + (full ? 9 : 4);
            out.append(reinterpret_cast<const QChar *>(d + inner), t.start + t.length - 3 - inner);
        }
    }
    return out;
}

// End of the part of a start tag that may hold attributes: before ">", or "/>" when empty.
int CXmlDocument::attributesEnd(int i) const
{
    // Example: for <a x="1"/> starting at s, the start tag is 10 units and empty, so the result is
    // s + 8, the '/'.
    return m_table[i].start + startTagLength(i) - (isEmptyElement(i) ? 2 : 1);
}

bool CXmlDocument::findAttribute(int i, const NameMatcher &name, AttributeSpan &span) const
{
    // An empty name never matches an attribute.
    if (!i || name.any())
        return false;
    const char16_t *d = chars(m_text);
    const int end = attributesEnd(i);
    // Scanning begins after '<' and the element name.
    int p = m_table[i].start + 1 + nameLength(i);
    const auto skipSpace = [&](int q) {
        while (q < end && xml::isSpace(d[q]))
            ++q;
        return q;
    };
    for (;;) {
        p = skipSpace(p);
        if (p >= end)
            return false;
        const char16_t c = d[p];
        if (c == u'"' || c == u'\'') { // a stray quoted string
            const int q = xml::findChar(d, p + 1, end, c);
            // An unclosed stray quote consumes the rest of the tag.
            p = q < 0 ? end : q + 1;
            continue;
        }
        const int nameStart = p;
        while (p < end && !xml::isAttributeNameEnd(d[p]))
            ++p;
        if (p == nameStart) { // a stray "=", "/", ...
            ++p;
            continue;
        }
        span = AttributeSpan{};
        span.nameStart = nameStart;
        span.nameEnd = p;
        int q = skipSpace(p);
        if (q < end && d[q] == u'=') {
            q = skipSpace(q + 1);
            span.hasValue = true;
            // A quoted value runs to the next quote of the same kind; without one it runs to the
            // end of the tag, and closed is false.
            if (q < end && (d[q] == u'"' || d[q] == u'\'')) {
                span.quoted = true;
                span.valueStart = q + 1;
                const int close = xml::findChar(d, q + 1, end, d[q]);
                span.closed = close >= 0;
                span.valueEnd = close < 0 ? end : close;
                p = close < 0 ? end : close + 1;
            } else {
                // An unquoted value runs to the next space or the end of the tag.
                span.valueStart = q;
                while (q < end && !xml::isSpace(d[q]))
                    ++q;
                span.valueEnd = p = q;
            }
        }
        // The name is compared only after its value is skipped, so the scan can move past a
        // non-match. Example: in <item id="7" flag>, asking for flag gives a span with no value.
        if (name.matchesExactly(d + nameStart, span.nameEnd - nameStart))
            return true;
    }
}

QString CXmlDocument::attributeOf(int i, QAnyStringView name) const
{
    AttributeSpan span;
    if (!findAttribute(i, NameMatcher(name), span))
        return {};
    // An attribute without a value leaves an empty span, giving an empty string, the same as a
    // missing attribute.
    return xml::decodeEntities(chars(m_text) + span.valueStart, span.valueEnd - span.valueStart);
}
