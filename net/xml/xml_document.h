#pragma once

#include <QAnyStringView>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// One XML document held as UTF-16 text plus an index of its elements, with cursor navigation
// and in-place building. Parsing is lenient: a broken document is indexed as far as it goes,
// the first problem becomes Message(), and navigation works on what was found. Offsets and
// lengths count UTF-16 code units. Names are compared exactly; an empty name matches any element.
class CXmlDocument
{
public:
    // AppendElement flag: add the element as the last child of the current element.
    static constexpr int ChildFlag = 0x4000;

    // Node kinds of the tokenizer.
    enum NodeKind : int {
        NodeError = -1,
        NodeEndTag = 0,
        NodeElement = 1,
        NodeText = 2,
        NodeWhitespace = 4,
        NodeCData = 8,
        NodeProcessingInstruction = 16,
        NodeComment = 32,
        NodeDocumentType = 64,
        NodeLoneEndTag = 128,
    };

    static constexpr int PageEntries = 65536;

    // An empty document without a message, ready to be built with AppendElement.
    CXmlDocument();
    explicit CXmlDocument(const QString &text);
    CXmlDocument(const CXmlDocument &other);
    CXmlDocument &operator=(const CXmlDocument &other);
    CXmlDocument(CXmlDocument &&other) noexcept;
    CXmlDocument &operator=(CXmlDocument &&other) noexcept;
    ~CXmlDocument();

    // Replaces the text and indexes it; true when the result is well formed. A message held
    // from before is kept, joined with this parse's message by ", ".
    bool Parse(const QString &text);
    bool WellFormed() const;
    const QString &Message() const { return m_result; }
    const QString &Text() const { return m_text; }

    bool FindElement(QAnyStringView name = {});
    bool FindChild(QAnyStringView name = {});
    void RestartChildren();
    bool EnterChild();
    bool LeaveToParent();

    QString ElementText() const;
    QString ChildText() const;
    QString Attribute(QAnyStringView name) const;
    QString ChildAttribute(QAnyStringView name) const;

    // Without a value the element is written as <name/>; with ChildFlag it becomes the last
    // child of the current element (the current child), otherwise it follows the current
    // element (or ends the level) and becomes current.
    bool AppendElement(QAnyStringView name, const QString &value = QString(), int flags = 0);
    bool SetAttribute(QAnyStringView name, const QString &value);

    // Element table figures, for diagnostics and benchmarks.
    struct TableStats {
        int elements = 0;        // entries in use, the document entry excluded
        int capacity = 0;        // entries allocated
        int pages = 0;           // pages allocated
        int relocations = 0;     // times existing entries were copied to grow (first page only)
        qsizetype bytes = 0;     // bytes of entry storage allocated
    };
    TableStats tableStats() const;

private:
    friend struct CXmlDocumentInspector; // tests check the table's invariants through it

    struct Entry {
        int32_t start;
        int32_t length;       // start tag to the end of the end tag
        uint32_t tagLengths;  // start-tag length (22 bits), end-tag length (10 bits)
        int32_t flags;        // nesting level (16 bits) and the Flag* bits
        int32_t parent;
        int32_t child;        // first child
        int32_t next;         // 0 at the end of the level
        int32_t prev;         // the first child's points to the last child
    };
    static_assert(sizeof(Entry) == 32);

    // Tag lengths that do not fit their bit fields are kept aside, marked by the field's maximum.
    static constexpr uint32_t StartTagMax = (1u << 22) - 1;
    static constexpr uint32_t EndTagMax = (1u << 10) - 1;

    enum : int32_t {
        LevelMask = 0xFFFF,
        FlagFirst = 0x10000,
        FlagNotEnded = 0x20000,
        FlagIllFormed = 0x40000,
    };

    // Entries in pages of PageEntries; only the first page is ever reallocated, and only
    // while it is smaller than a whole page.
    class Table
    {
    public:
        Table() = default;
        Table(const Table &other);
        Table &operator=(const Table &other);
        Table(Table &&) noexcept = default;
        Table &operator=(Table &&) noexcept = default;

        void reset(int entries);
        int allocate();
        Entry &operator[](int i) { return m_pages[size_t(i) >> 16][i & 0xFFFF]; }
        const Entry &operator[](int i) const { return m_pages[size_t(i) >> 16][i & 0xFFFF]; }
        int used() const { return m_used; }
        int capacity() const { return m_capacity; }
        int pages() const { return int(m_pages.size()); }
        int relocations() const { return m_relocations; }

    private:
        void grow();
        std::vector<std::unique_ptr<Entry[]>> m_pages;
        int m_capacity = 0;
        int m_used = 0;
        int m_relocations = 0;
    };

    struct NameMatcher;
    class Builder;

    // Where an attribute sits inside a start tag.
    struct AttributeSpan {
        int nameStart = 0;
        int nameEnd = 0;
        bool hasValue = false;
        bool quoted = false;
        bool closed = true;   // a quoted value's closing quote is there
        int valueStart = 0;
        int valueEnd = 0;
    };

    void resetCursor();
    void resetTable(int entries, int documentLength);
    int startTagLength(int i) const
    {
        const uint32_t v = m_table[i].tagLengths & StartTagMax;
        return v == StartTagMax ? m_longTags.at(i).first : int(v);
    }
    int endTagLength(int i) const
    {
        const uint32_t v = m_table[i].tagLengths >> 22;
        return v == EndTagMax ? m_longTags.at(i).second : int(v);
    }
    void setTagLengths(int i, int startLength, int endLength)
    {
        if (uint32_t(startLength) < StartTagMax && uint32_t(endLength) < EndTagMax && m_longTags.empty())
            m_table[i].tagLengths = uint32_t(startLength) | (uint32_t(endLength) << 22);
        else
            setTagLengthsSlow(i, startLength, endLength);
    }
    void setTagLengthsSlow(int i, int startLength, int endLength);
    int nameLength(int i) const;
    int findSibling(int parent, int after, const NameMatcher &name) const;
    int lastChild(int parent) const;
    bool isEmptyElement(int i) const;
    int attributesEnd(int i) const;
    QString textOf(int i) const;
    QString attributeOf(int i, QAnyStringView name) const;
    bool findAttribute(int i, const NameMatcher &name, AttributeSpan &span) const;
    bool replaceText(int position, int removed, const QString &inserted);
    void shiftFollowing(int i, int delta);
    void shiftSubtree(int root, int delta);

    QString m_text;
    QString m_result;
    int m_parent = 0;  // 0: the document itself
    int m_current = 0; // 0: none
    int m_child = 0;   // 0: none
    Table m_table;
    // tag lengths too long for their bit fields, by entry
    std::unordered_map<int, std::pair<int, int>> m_longTags;
};
