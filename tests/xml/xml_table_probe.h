/*
 * Reads the internal element table of CXmlDocument for tests. Entries link to their parent, first
 * child, next sibling and previous sibling by index; index 0 is the document entry and also means
 * no link. walk follows these links depth-first from entry 0's first child. shape records each
 * visited entry's span, tag lengths, depth and not-ended flag, and check tests each entry's links
 * and ranges, then that every used entry but the document one was reached. attributeNames scans
 * the start-tag text on its own, without CXmlDocument's attribute reader.
 */
#pragma once

// Test access to the element table of CXmlDocument: its invariants, and its shape in document
// order (to compare a built document with the same text parsed anew).

#include "net/xml/xml_document.h"

#include <QList>
#include <QString>
#include <QStringList>

struct CXmlDocumentInspector {
    struct Element {
        // Offset and length of the element in the text, the lengths of its start and end tags (end
        // 0 when there is none), and its nesting depth from 0.
        int start, length, startTag, endTag, depth;
        bool notEnded;
        // Defaulted equality lets two shapes be compared entry by entry.
        friend bool operator==(const Element &, const Element &) = default;
    };

    // The elements in document order.
    static QList<Element> shape(const CXmlDocument &doc)
    {
        QList<Element> out;
        walk(doc, [&](int i, int depth) {
            const auto &e = doc.m_table[i];
            out.append({e.start, e.length, doc.startTagLength(i), doc.endTagLength(i), depth,
                        bool(e.flags & CXmlDocument::FlagNotEnded)});
            return true;
        });
        return out;
    }

    // "" when every link and range of the table is consistent, else what is wrong.
    static QString check(const CXmlDocument &doc)
    {
        const auto &t = doc.m_table;
        const int textLength = int(doc.m_text.size());
        // Entry 0 stands for the whole document and must cover the text from offset 0 to its end.
        if (t[0].start != 0 || t[0].length != textLength)
            return QStringLiteral("document entry does not span the text");
        QString problem;
        int reached = 0;
        walk(doc, [&](int i, int) {
            ++reached;
            const auto &e = t[i];
            const int parent = e.parent;
            const auto &p = t[parent];
            const int first = p.child;
            const int startTag = doc.startTagLength(i);
            const int endTag = doc.endTagLength(i);
            // Allowed range: the whole text for a top-level element, else the parent's content
            // between its tags. For example a parent "<a>xx</a>" at 0 with tags of 3 and 4
            // confines a child to offsets 3..5.
            const int parentFrom = parent ? p.start + doc.startTagLength(parent) : 0;
            const int parentTo = parent ? p.start + p.length - doc.endTagLength(parent) : textLength;
            auto fail = [&](const char *what) {
                problem = QStringLiteral("entry %1: %2").arg(i).arg(QLatin1String(what));
                return false;
            };
            if (e.start < parentFrom || e.start + e.length > parentTo)
                return fail("outside its parent's content");
            // A start tag holds at least '<' and '>', and both tags must fit inside the element.
            if (startTag < 2 || startTag + endTag > e.length)
                return fail("tag lengths do not fit");
            if (doc.m_text.at(e.start) != u'<' || doc.m_text.at(e.start + startTag - 1) != u'>')
                return fail("start tag not at its place");
            if (endTag && doc.m_text.mid(e.start + e.length - endTag, 2) != QStringLiteral("</"))
                return fail("end tag not at its place");
            if (((e.flags & CXmlDocument::FlagFirst) != 0) != (i == first))
                return fail("first-child flag wrong");
            // A first child's prev is expected to reach the last sibling, whose next is 0; for an
            // only child that is itself. Any other entry's prev must point back to it.
            if (i == first ? t[e.prev].next != 0 : t[e.prev].next != i)
                return fail("previous link wrong");
            if (e.next && (t[e.next].prev != i || t[e.next].parent != parent))
                return fail("next link wrong");
            if (e.next && t[e.next].start < e.start + e.length)
                return fail("siblings overlap");
            if (e.child && t[e.child].parent != i)
                return fail("child's parent link wrong");
            // A not-ended element has neither children nor an end tag.
            if ((e.flags & CXmlDocument::FlagNotEnded) && (e.child || endTag))
                return fail("not-ended element holds content");
            return true;
        });
        // Every used entry except entry 0 must be reachable; a shortfall means unlinked entries or
        // a cycle that stopped the walk.
        if (problem.isEmpty() && reached != t.used() - 1)
            problem = QStringLiteral("%1 entries used, %2 reachable").arg(t.used() - 1).arg(reached);
        return problem;
    }

    // Names written before a "=" in the start tag of the current element (or child), found by
    // a scan of its own, so that every attribute can be asked for.
    static QStringList attributeNames(const CXmlDocument &doc, bool child)
    {
        // Index 0 means there is no current element or child.
        const int i = child ? doc.m_child : doc.m_current;
        if (!i)
            return {};
        const QString tag = doc.m_text.mid(doc.m_table[i].start, doc.startTagLength(i));
        QStringList names;
        QString word;
        bool wordEnded = false;
        QChar quote;
        // Quoted text is skipped, whitespace ends a word so the next character starts a new one,
        // and '=' records the word before it. For <a x = "1" y='2'> this gives x and y; "a" is
        // dropped because no '=' follows it.
        for (const QChar c : tag) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
                word.clear();
            } else if (c == u'=') {
                if (!word.isEmpty())
                    names << word;
                word.clear();
            } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
                wordEnded = true;
            } else if (c == u'<' || c == u'>' || c == u'/') {
                word.clear();
            } else {
                if (wordEnded)
                    word.clear();
                wordEnded = false;
                word += c;
            }
        }
        return names;
    }

private:
    // Depth-first in document order; stops when visit returns false.
    template <typename Visit>
    static void walk(const CXmlDocument &doc, Visit visit)
    {
        const auto &t = doc.m_table;
        int i = t[0].child;
        int depth = 0;
        int steps = 0;
        while (i) {
            // Steps are capped at the number of used entries, so cyclic links end the walk.
            if (++steps > t.used() || !visit(i, depth)) // a cycle stops the walk short
                return;
            if (t[i].child) {
                i = t[i].child;
                ++depth;
                continue;
            }
            // With no child, climbs through parents until one has a next sibling, lowering the
            // depth at each step; reaching 0 ends the walk.
            while (i && !t[i].next) {
                i = t[i].parent;
                --depth;
            }
            if (i)
                i = t[i].next;
        }
    }
};
