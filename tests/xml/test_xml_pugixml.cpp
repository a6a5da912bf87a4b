// Differential test: generated well-formed documents read through CXmlDocument and through
// pugixml must give the same element names, attributes and texts.

#include "net/xml/xml_document.h"
#include "xml_table_probe.h"

#include <pugixml.hpp>

#include <QRandomGenerator>
#include <QTest>

namespace {

// Random well-formed documents: nesting, attributes with either quote and spacing, entities
// and numeric references, CDATA, comments, processing instructions, Chinese and astral text.
class Generator
{
public:
    // A fixed seed gives the same sequence of documents on every run, so a failure can be
    // reproduced from the printed text.
    explicit Generator(quint32 seed) : m_rng(seed) {}

    // Builds one document: an optional XML declaration, DOCTYPE and comment, each followed by a
    // random line end, then exactly one root element at depth 0, then an optional trailing
    // processing instruction.
    QString document()
    {
        QString out;
        if (chance(50))
            out += QStringLiteral("<?xml version=\"1.0\"?>") + lineEnd();
        if (chance(30))
            out += QStringLiteral("<!DOCTYPE root [ <!ELEMENT root ANY> <!ATTLIST root a CDATA \"x>y\"> ]>") + lineEnd();
        if (chance(30))
            out += QStringLiteral("<!-- before -->") + lineEnd();
        element(out, 0);
        if (chance(30))
            out += lineEnd() + QStringLiteral("<?after data?>");
        return out;
    }

private:
    // True with probability percent/100, since bounded(100) yields 0..99: chance(30) is true for
    // draws 0..29, and chance(0) is never true.
    bool chance(int percent) { return int(m_rng.bounded(100)) < percent; }
    int pick(int n) { return int(m_rng.bounded(n)); }

    QString lineEnd()
    {
        // Besides CRLF and LF, plain spaces and tabs serve as line ends; PugiOptions keeps
        // parse_eol off so the carriage returns reach both readers unchanged.
        static const QStringList ends{"\r\n", "\n", "  ", "\t\r\n  "};
        return ends[pick(int(ends.size()))];
    }

    QString name()
    {
        static const QStringList names{"row", "MsgId", "InTime", "MsgInfo", "a", "b", "x_1", "ns:item",
                                       "data.v", "T", "消息", "名字", "A-b", "_u"};
        return names[pick(int(names.size()))];
    }

    QString reference()
    {
        // Besides the five predefined entities, two other names appear, so both readers must agree
        // on references that XML does not predefine.
        static const QStringList named{"&lt;", "&amp;", "&gt;", "&apos;", "&quot;", "&unknown;", "&nbsp;"};
        if (chance(60))
            return named[pick(int(named.size()))];
        char32_t code;
        // 70% of draws give a code in 0x20..0x701F, the rest an astral code in 0x10000..0x2FFFF;
        // codes in the surrogate range D800..DFFF are drawn again. For example a draw of 0x41
        // gives 0x61, written as &#97; or &#x61;.
        do {
            code = chance(70) ? 0x20 + m_rng.bounded(0x7000u) : 0x10000 + m_rng.bounded(0x20000u);
        } while (code >= 0xD800 && code < 0xE000);
        const QString digits = chance(50) ? QString::number(code) : QStringLiteral("x") + QString::number(code, 16);
        return QStringLiteral("&#") + digits + QLatin1Char(';');
    }

    // Character data without "<" or a bare "&"; `quote` is left out of attribute values.
    QString characters(QChar quote = QChar())
    {
        static const QStringList pieces{"a", "Z", "9", " ", "  ", "\t", "\r\n", "\n", ">", "'", "\"", "=",
                                        "/", "今天", "开会", "家长", "，", "。", "\U0001F600", "\U00020BB7",
                                        "]]", "--", "?"};
        QString out;
        // Between 0 and 7 slots, so the result may be empty; a slot whose piece holds the quote is
        // dropped, not replaced, so fewer pieces can appear.
        const int n = pick(8);
        for (int i = 0; i < n; ++i) {
            if (chance(20)) {
                out += reference();
                continue;
            }
            const QString piece = pieces[pick(int(pieces.size()))];
            if (!quote.isNull() && piece.contains(quote))
                continue;
            out += piece;
        }
        return out;
    }

    void attributes(QString &out)
    {
        // Names come from the element name list; a repeated name is skipped because a duplicate
        // attribute would make the start tag ill-formed, so an element gets at most three
        // attributes.
        QStringList used;
        const int n = pick(4);
        for (int i = 0; i < n; ++i) {
            const QString a = name();
            if (used.contains(a))
                continue;
            used << a;
            const QChar quote = chance(50) ? QChar(u'"') : QChar(u'\'');
            // Attributes are sometimes separated by CRLF and tab and written with spaces around
            // '=', forms both readers must accept.
            out += (chance(80) ? QStringLiteral(" ") : QStringLiteral("\r\n\t")) + a;
            out += chance(80) ? QStringLiteral("=") : QStringLiteral(" = ");
            out += quote + characters(quote) + quote;
        }
    }

    void content(QString &out, int depth)
    {
        // Item count: the root gets 3..10 items, depths 1 and 2 get 1..8, deeper levels 1..4;
        // nested elements stop below depth 6, so the deepest element has depth 6.
        const int n = pick(depth < 3 ? 8 : 4) + (depth == 0 ? 3 : 1);
        for (int i = 0; i < n; ++i) {
            if (depth < 6 && chance(60)) {
                element(out, depth + 1);
            } else {
                switch (pick(5)) {
                case 0:
                case 1:
                    out += characters();
                    break;
                case 2:
                    // characters() may join "]]" and ">" into "]]>", which would close the section
                    // early, so the replace breaks it to "]] >". The literal "<tag>&amp;" inside
                    // the section must come out as text, not as markup or an entity.
                    out += QStringLiteral("<![CDATA[") + characters().replace(QStringLiteral("]]>"), QStringLiteral("]] >"))
                        + QStringLiteral("<tag>&amp;]]>");
                    break;
                case 3:
                    // The '<x>' and '&' inside the comment must not be taken as markup by either
                    // reader.
                    out += QStringLiteral("<!-- 注释 <x> & -->");
                    break;
                default:
                    out += QStringLiteral("<?pi some <data>?>");
                    break;
                }
            }
            if (chance(30))
                out += lineEnd();
        }
    }

    void element(QString &out, int depth)
    {
        const QString n = name();
        out += QLatin1Char('<') + n;
        attributes(out);
        // One element in five uses empty-element syntax, with or without a space before "/>", and
        // has no end tag.
        if (chance(20)) {
            out += chance(50) ? QStringLiteral("/>") : QStringLiteral(" />");
            return;
        }
        out += chance(90) ? QStringLiteral(">") : QStringLiteral(" >");
        // Only non-root elements get bare text; the root always gets mixed content.
        if (depth > 0 && chance(30))
            out += characters(); // plain text only
        else
            content(out, depth);
        // The end tag repeats the same name; whitespace before its '>' is allowed and sometimes
        // added.
        out += QStringLiteral("</") + n + (chance(90) ? QStringLiteral(">") : QStringLiteral("\r\n>"));
    }

    QRandomGenerator m_rng;
};

// pugixml hands out UTF-8 char strings here, matching the encoding_utf8 load.
QString fromPugi(const char *s)
{
    return QString::fromUtf8(s);
}

// What CXmlDocument gives as an element's text: "" with child elements, else the text and
// CDATA children joined.
QString referenceText(const pugi::xml_node &node)
{
    QString out;
    // Comments and processing instructions are skipped, and a single element child makes the
    // result empty, regardless of any text already collected.
    for (const pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element)
            return {};
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += fromPugi(child.value());
    }
    return out;
}

QString compareAttributes(const CXmlDocument &doc, const pugi::xml_node &node, bool child)
{
    // Each attribute pugixml reports must read the same through the cursor; child selects the
    // cursor's current child rather than the current element.
    for (const pugi::xml_attribute a : node.attributes()) {
        const QString name = fromPugi(a.name());
        const QString ours = child ? doc.ChildAttribute(name) : doc.Attribute(name);
        if (ours != fromPugi(a.value()))
            return QStringLiteral("attribute %1 of %2: '%3' vs '%4'").arg(name, fromPugi(node.name()), ours, fromPugi(a.value()));
    }
    // "absent" is not in the generated name list, so any value means a lookup matched the wrong
    // name.
    if (!(child ? doc.ChildAttribute("absent") : doc.Attribute("absent")).isEmpty())
        return QStringLiteral("absent attribute read a value");
    return {};
}

// The cursor's current element corresponds to `node`; "" when all below agrees.
QString compare(CXmlDocument &doc, const pugi::xml_node &node)
{
    // Compares the element itself first, then its element children in three passes over
    // CXmlDocument's child cursor; each pass starts with RestartChildren because the previous one
    // left the cursor at the end.
    if (doc.ElementText() != referenceText(node))
        return QStringLiteral("text of %1: '%2' vs '%3'").arg(fromPugi(node.name()), doc.ElementText(), referenceText(node));
    QString problem = compareAttributes(doc, node, false);
    if (!problem.isEmpty())
        return problem;

    // Searching each child's name in order succeeds exactly once per child only when the
    // children and their names are the same, given that the counts agree.
    int count = 0;
    doc.RestartChildren();
    for (const pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        ++count;
        if (!doc.FindChild(fromPugi(child.name())))
            return QStringLiteral("child %1 of %2 not found in order").arg(fromPugi(child.name()), fromPugi(node.name()));
        if (doc.ChildText() != referenceText(child))
            return QStringLiteral("child text of %1").arg(fromPugi(child.name()));
        problem = compareAttributes(doc, child, true);
        if (!problem.isEmpty())
            return problem;
    }
    // Unnamed FindChild steps through every element child, so this counts what CXmlDocument sees.
    doc.RestartChildren();
    int ours = 0;
    while (doc.FindChild())
        ++ours;
    if (ours != count)
        return QStringLiteral("%1 has %2 children, pugixml %3").arg(fromPugi(node.name())).arg(ours).arg(count);

    // Named searches in order reach the same children as the first pass; EnterChild makes each one
    // the current element for the recursive compare, and LeaveToParent returns so the next search
    // continues among its siblings.
    doc.RestartChildren();
    for (const pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        doc.FindChild(fromPugi(child.name()));
        doc.EnterChild();
        problem = compare(doc, child);
        if (!problem.isEmpty())
            return problem;
        doc.LeaveToParent();
    }
    return {};
}

// parse_eol off keeps CR characters in text, and parse_wconv_attribute off keeps tabs and line
// breaks in attribute values unchanged. Comments and PIs become nodes that referenceText skips,
// and parse_ws_pcdata_single keeps whitespace-only text when it is an element's only child, so <a>
// </a> gives "  ".
constexpr unsigned PugiOptions = (pugi::parse_default & ~pugi::parse_eol & ~pugi::parse_wconv_attribute)
    | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata_single;

} // namespace

class TestXmlPugixml : public QObject
{
    Q_OBJECT

private slots:
    void generatedDocumentsReadTheSame();
    void builtDocumentsReadTheSame();
};

void TestXmlPugixml::generatedDocumentsReadTheSame()
{
    // Runs 600 documents from a fixed seed; each must load in pugixml first, so a failure in
    // CXmlDocument cannot come from an ill-formed document.
    Generator generator(0x5eed);
    size_t elements = 0;
    size_t attributes = 0;
    size_t cdata = 0;
    for (int i = 0; i < 600; ++i) {
        const QString text = generator.document();
        const QByteArray utf8 = text.toUtf8();
        pugi::xml_document reference;
        const pugi::xml_parse_result result = reference.load_buffer(utf8.constData(), size_t(utf8.size()), PugiOptions, pugi::encoding_utf8);
        QVERIFY2(result, qPrintable(QString::fromUtf8(result.description()) + QStringLiteral(" at %1\n").arg(result.offset) + text));

        // CXmlDocument must accept the same text with no message, and its element table must pass
        // the inspector's checks before the cursor is used.
        CXmlDocument doc(text);
        QVERIFY2(doc.WellFormed(), qPrintable(doc.Message() + QStringLiteral("\n") + text));
        QVERIFY(doc.Message().isEmpty());
        QCOMPARE(CXmlDocumentInspector::check(doc), QString());
        const pugi::xml_node root = reference.document_element();
        // Positions the cursor on the root by name, then compares the whole tree below it.
        QVERIFY(doc.FindElement(fromPugi(root.name())));
        const QString problem = compare(doc, root);
        QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("\n") + text));
        QVERIFY(!doc.FindElement());
        // Counts come from the reference tree by XPath; CDATA sections are counted in the text.
        elements += reference.select_nodes("//*").size();
        attributes += reference.select_nodes("//@*").size();
        cdata += size_t(text.count(QStringLiteral("<![CDATA[")));
    }
    qInfo("compared %zu elements, %zu attributes, %zu CDATA sections", elements, attributes, cdata);
    QVERIFY(elements > 10000 && attributes > 10000 && cdata > 1000); // the corpus is not trivial
}

// Documents built with AppendElement and SetAttribute are read back by pugixml as written.
void TestXmlPugixml::builtDocumentsReadTheSame()
{
    // Values include the empty string, markup characters, both quotes, astral text and bare
    // spaces, so Text() must escape and keep them all.
    QRandomGenerator rng(99);
    const QStringList values{"", "1", "a<b>&c", "'\"", "中文 text", "\U0001F600", "  "};
    for (int round = 0; round < 200; ++round) {
        CXmlDocument doc;
        QVERIFY(doc.AppendElement("root"));
        for (int step = 0; step < 40; ++step) {
            const QString value = values[rng.bounded(int(values.size()))];
            const QString name = QStringLiteral("e%1").arg(rng.bounded(4));
            // Five operations with equal chance; EnterChild and LeaveToParent may fail and their
            // results are ignored, so the cursor wanders over whatever tree has grown.
            switch (rng.bounded(5)) {
            case 0:
                doc.AppendElement(name, value, CXmlDocument::ChildFlag);
                break;
            case 1:
                doc.EnterChild();
                break;
            case 2:
                doc.LeaveToParent();
                break;
            case 3:
                doc.SetAttribute(name, value);
                break;
            default:
                if (doc.EnterChild()) // a sibling below the root, never a second root
                    doc.AppendElement(name, value, 0);
                break;
            }
        }
        // The serialised text must load in pugixml; then the same text parsed anew by CXmlDocument
        // is compared with pugixml's tree, not the built document's own cursor.
        const QByteArray utf8 = doc.Text().toUtf8();
        pugi::xml_document reference;
        QVERIFY(reference.load_buffer(utf8.constData(), size_t(utf8.size()), PugiOptions, pugi::encoding_utf8));
        CXmlDocument parsed(doc.Text());
        QVERIFY2(parsed.WellFormed(), qPrintable(parsed.Message()));
        QVERIFY(parsed.FindElement("root"));
        const QString problem = compare(parsed, reference.document_element());
        QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("\n") + doc.Text()));
    }
}

QTEST_GUILESS_MAIN(TestXmlPugixml)
#include "test_xml_pugixml.moc"
