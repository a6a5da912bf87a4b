/*
 * QtTest suite for CXmlDocument covering parse messages, the recovered structure of broken input,
 * cursor navigation, text and attribute decoding, building by AppendElement and SetAttribute,
 * copying, and the paged element table's growth and memory. Navigation rests on a current element
 * per level and a forward-only child cursor, which FindChild, EnterChild, LeaveToParent and
 * RestartChildren move. Most tests end by requiring Inspector::check to return an empty string.
 * Building tests also compare Inspector::shape of a fresh parse of Text() with the shape of the
 * edited document, so the table kept through edits must match the one a parse would produce.
 */
#include "net/xml/xml_document.h"
#include "xml_table_probe.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

// QTest runs these slots in declaration order, and each slot with a _data partner runs once per
// row that partner adds.
class TestXmlDocument : public QObject
{
    Q_OBJECT

private slots:
    void parseMessages_data();
    void parseMessages();
    void messagesJoinAcrossParses();
    void recoveredStructure_data();
    void recoveredStructure();
    void navigation();
    void findChildSkipsForGood();
    void enterAndLeave();
    void elementText_data();
    void elementText();
    void attributes_data();
    void attributes();
    void buildFromEmpty();
    void buildAfterCurrentAndAtLevelEnd();
    void setAttributeEscapesAndReplaces_data();
    void setAttributeEscapesAndReplaces();
    void appendRefusals();
    void randomBuildMatchesReparse();
    void deepCopy();
    void longTags();
    void millionElementsGrowByPages();
    void tableMemoryIsBounded();
};

using Inspector = CXmlDocumentInspector;

// Offsets in the expected messages count from the start of the text in UTF-16 units; in
// "<a><b></a>", b starts at 3 and the end tag at 6.
void TestXmlDocument::parseMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<QString>("message");

    QTest::newRow("well formed") << "<T><L>1</L></T>" << true << "";
    // A quoted '>' inside the doctype entity and inside the attribute must not end that markup,
    // and text after the root is allowed.
    QTest::newRow("prolog, doctype, comment, text after root")
        << "<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [ <!ENTITY e \"x>\"> ]><!-- c --><r a='>'/> tail" << true << "";
    QTest::newRow("end tag matches an outer element")
        << "<a><b></a>" << false << "End tag 'a' at offset 6 does not match start tag 'b' at offset 3";
    QTest::newRow("lone end tag") << "<a></b></a>" << false << "No start tag for end tag 'b' at offset 3";
    QTest::newRow("not ended") << "<a>" << false << "Element 'a' at offset 0 not ended";
    QTest::newRow("innermost not ended is named") << "<a><b><c>" << false << "Element 'c' at offset 6 not ended";
    // A parse keeps only its first message, so the unmatched '</y>' adds nothing.
    QTest::newRow("only the first message") << "<a></x></y>" << false << "No start tag for end tag 'x' at offset 3";
    QTest::newRow("no root") << "just text" << false << "No root element";
    QTest::newRow("no root, only markup") << "<!-- c --> <?p?>" << false << "No root element";
    QTest::newRow("root has sibling") << "<a/><b/>" << false << "Root element has sibling";
    QTest::newRow("empty") << "" << false << "Empty document";
    QTest::newRow("bad tag name character") << "<a>< b</a>" << false << "Incorrect tag name character at offset 3";
    QTest::newRow("bad ! tag") << "<a><!x></a>" << false << "Incorrect ! tag at offset 3";
    QTest::newRow("bad comment tag") << "<a><!-x></a>" << false << "Incorrect comment tag at offset 3";
    QTest::newRow("bad [ tag") << "<a><![x></a>" << false << "Incorrect tag at offset 3";
    QTest::newRow("start tag unterminated") << "<a><b x='>'" << false << "Element tag at offset 3 unterminated";
    QTest::newRow("end tag unterminated") << "<a></a" << false << "Element end tag at offset 3 unterminated";
    QTest::newRow("CDATA unterminated") << "<a/><![CDATA[x]]" << false << "CDATA Section at offset 4 unterminated";
    QTest::newRow("PI unterminated") << "<a/><?p ?" << false << "Processing instruction at offset 4 unterminated";
    // The '-->' closes the comment and the trailing '-' is plain text after the root, so this
    // parse is clean.
    QTest::newRow("comment unterminated") << "<a/><!-- -->-" << true << "";
    // In '<!--->' the '-' after '<!--' cannot also serve as the closing '--', so the comment never
    // closes.
    QTest::newRow("comment unterminated 2") << "<a/><!--->" << false << "Comment at offset 4 unterminated";
    QTest::newRow("doctype unterminated") << "<a/><!DOCTYPE a [ > ]" << false << "Doctype at offset 4 unterminated";
    QTest::newRow("declaration unterminated") << "<a/><!ELEMENT a" << false << "Doctype at offset 4 unterminated";
    // With nothing after '<', '<!', '<!-' or '<![', the message names no kind of tag.
    QTest::newRow("lone <") << "<a/><" << false << "tag at offset 4 unterminated";
    QTest::newRow("lone <!") << "<a/><!" << false << "tag at offset 4 unterminated";
    QTest::newRow("lone <!-") << "<a/><!-" << false << "tag at offset 4 unterminated";
    QTest::newRow("lone <![") << "<a/><![" << false << "tag at offset 4 unterminated";
    QTest::newRow("ends inside text") << "<a/>\r\n text" << true << "";
    QTest::newRow("ends inside whitespace") << "<a/>\r\n " << true << "";
    // The emoji takes two UTF-16 units and 中 takes one, so '</b>' starts at 3 + 2 + 1 = 6.
    QTest::newRow("offsets count UTF-16 units") << QString::fromUtf8("<a>\xF0\x9F\x98\x80中</b></a>") << false
                                                << "No start tag for end tag 'b' at offset 6";
}

// The constructor and Parse on an empty document must give the same verdict, and the table must
// stay consistent even for broken input.
void TestXmlDocument::parseMessages()
{
    QFETCH(QString, text);
    QFETCH(bool, wellFormed);
    QFETCH(QString, message);
    CXmlDocument doc(text);
    QCOMPARE(doc.Message(), message);
    QCOMPARE(doc.WellFormed(), wellFormed);
    CXmlDocument again;
    QCOMPARE(again.Parse(text), wellFormed);
    QCOMPARE(Inspector::check(doc), QString());
}

// Messages from successive parses are joined with ', ', each offset counted within its own text.
void TestXmlDocument::messagesJoinAcrossParses()
{
    CXmlDocument doc(QStringLiteral("<a>"));
    QVERIFY(!doc.Parse(QStringLiteral("<b></c></b>")));
    QCOMPARE(doc.Message(), QStringLiteral("Element 'a' at offset 0 not ended, No start tag for end tag 'c' at offset 3"));
    // a clean parse keeps what was held
    QVERIFY(doc.Parse(QStringLiteral("<ok/>")));
    QCOMPARE(doc.Message(), QStringLiteral("Element 'a' at offset 0 not ended, No start tag for end tag 'c' at offset 3"));
    // The root of the clean parse is found even though the old message is still held.
    QVERIFY(doc.FindElement("ok"));
}

// Each case: the document and its elements in document order as "name@parent" ("" = top level).
void TestXmlDocument::recoveredStructure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("elements");
    // When '</a>' closes a, b has no end tag, so it stays a child of a with no content.
    QTest::newRow("unended child stays under the closed parent")
        << "<a><b></a>" << QStringList{"a@", "b@a"};
    // Closing a past the unended b lifts b's children c and d to sit beside b under a.
    QTest::newRow("children of an unended element move up")
        << "<a><b><c/><d>x</d></a>" << QStringList{"a@", "b@a", "c@a", "d@a"};
    // '</b2>' matches nothing and is ignored; when '</r>' closes r, the unended a and b and b's
    // child c all become children of r.
    QTest::newRow("nested unended elements flatten in order")
        << "<r><a><b><c/></b2><d/></r>" << QStringList{"r@", "a@r", "b@r", "c@r", "d@r"};
    // Nothing is ever closed here, so r, a and even the self-closed b all end up at the top level.
    QTest::newRow("unended at the end move to the top")
        << "<r><a><b/>x" << QStringList{"r@", "a@", "b@"};
    QTest::newRow("lone end tag ignored") << "<a></b><c/></a>" << QStringList{"a@", "c@a"};
}

void TestXmlDocument::recoveredStructure()
{
    QFETCH(QString, text);
    QFETCH(QStringList, elements);
    CXmlDocument doc(text);
    QCOMPARE(Inspector::check(doc), QString());
    // the table in document order, names read from the text
    QStringList actual;
    const auto shape = Inspector::shape(doc);
    QList<QString> stack;
    for (const auto &e : shape) {
        // The name runs from the character after '<' up to the first space, '/' or '>'.
        const QString name = text.mid(e.start + 1).section(QRegularExpression(QStringLiteral("[ />]")), 0, 0);
        // Cutting the stack to the entry's depth leaves only its ancestors, so the last one is its
        // parent; at depth 0 the stack is empty.
        stack.resize(e.depth);
        actual << name + QLatin1Char('@') + (e.depth ? stack.last() : QString());
        stack << name;
    }
    QCOMPARE(actual, elements);
}

void TestXmlDocument::navigation()
{
    CXmlDocument doc(QStringLiteral("<T><L>1</L></T>"));
    QVERIFY(doc.WellFormed());
    QVERIFY(doc.FindElement("T"));
    QVERIFY(doc.FindChild("L"));
    QCOMPARE(doc.ChildText(), QStringLiteral("1"));
    QVERIFY(!doc.FindElement("T")); // the root has no sibling
    QVERIFY(!doc.FindChild("X"));
    QCOMPARE(doc.ChildText(), QStringLiteral("1")); // a failed search moves nothing

    CXmlDocument implicit(QStringLiteral("<r><a>x</a></r>"));
    QVERIFY(implicit.FindChild("a")); // finds the root first
    QCOMPARE(implicit.ChildText(), QStringLiteral("x"));
    // A document with no element gives neither search anything to find.
    QVERIFY(!CXmlDocument(QStringLiteral("text")).FindElement());
    QVERIFY(!CXmlDocument(QStringLiteral("text")).FindChild());

    // names are exact and case-sensitive; a name never matches a longer tag name
    CXmlDocument names(QStringLiteral("<r><ab/><A/><a x='1'/></r>"));
    // Names are given here as a UTF-16 literal, a QString and a QLatin1String, as well as plain
    // char strings.
    QVERIFY(names.FindChild(u"a"));
    QCOMPARE(names.ChildAttribute("x"), QStringLiteral("1"));
    // Finding 'a' moved the child cursor past ab and A, and FindChild only searches forward, so
    // the cursor has to be rewound.
    names.RestartChildren();
    // A name containing a space never matches any tag.
    QVERIFY(!names.FindChild("a b"));
    QVERIFY(names.FindChild(QStringLiteral("A")));
    QVERIFY(!names.FindChild(QLatin1String("ab")));

    // broken documents stay navigable
    CXmlDocument mismatched(QStringLiteral("<a><b>x</a>"));
    QVERIFY(mismatched.FindElement("a"));
    QVERIFY(mismatched.FindChild("b"));
    QCOMPARE(mismatched.ChildText(), QString()); // b has no end tag, so no content
    CXmlDocument lone(QStringLiteral("<a>1</b>2</a>"));
    QVERIFY(lone.FindElement("a"));
    // The text on both sides of the lone end tag is joined, so '1' and '2' give '12'.
    QCOMPARE(lone.ElementText(), QStringLiteral("12"));

    // Non-ASCII element names and text are found and read like ASCII ones.
    CXmlDocument chinese(QStringLiteral("<根><名字>张三</名字></根>"));
    QVERIFY(chinese.FindElement("根"));
    QVERIFY(chinese.FindChild(QStringLiteral("名字")));
    QCOMPARE(chinese.ChildText(), QStringLiteral("张三"));
}

void TestXmlDocument::findChildSkipsForGood()
{
    CXmlDocument doc(QStringLiteral("<r><a>1</a><b>2</b><c>3</c></r>"));
    QVERIFY(doc.FindElement("r"));
    QVERIFY(doc.FindChild("b"));
    // The search for b skipped a, and the cursor only moves forward, so a stays out of reach until
    // RestartChildren.
    QVERIFY(!doc.FindChild("a"));
    QCOMPARE(doc.ChildText(), QStringLiteral("2"));
    QVERIFY(doc.FindChild("c"));
    QVERIFY(!doc.FindChild("b"));
    doc.RestartChildren();
    QVERIFY(doc.FindChild("a"));
    QCOMPARE(doc.ChildText(), QStringLiteral("1"));
    QVERIFY(doc.FindChild()); // any name: the next one
    QCOMPARE(doc.ChildText(), QStringLiteral("2"));
}

void TestXmlDocument::enterAndLeave()
{
    CXmlDocument doc(QStringLiteral("<r><g id='1'><c>a</c><c>b</c></g><g id='2'><c>c</c></g></r>"));
    QVERIFY(!doc.EnterChild()); // no current element
    QVERIFY(!doc.LeaveToParent()); // top level
    QVERIFY(doc.FindElement("r"));
    QStringList seen;
    // Each FindChild("g") resumes after the group just left, because LeaveToParent makes that
    // group the parent's current child.
    while (doc.FindChild("g")) {
        QVERIFY(doc.EnterChild());
        // seen holds 0 entries when the first group starts and 2 when the second does, so the ids
        // expected are 1 and then 2.
        QCOMPARE(doc.Attribute("id"), QString::number(seen.size() < 2 ? 1 : 2));
        while (doc.FindChild("c"))
            seen << doc.Attribute("id") + doc.ChildText();
        QVERIFY(doc.LeaveToParent());
        QCOMPARE(doc.ChildAttribute("id").isEmpty(), false); // the group left is the current child
    }
    QCOMPARE(seen, (QStringList{"1a", "1b", "2c"}));
    // After the last group the cursor sits past the end, and another search still finds nothing.
    QVERIFY(!doc.FindChild("g"));

    // entering with no current child gives a level without a current element
    QVERIFY(doc.FindElement() == false);
    // Rewinding leaves r with no current child, so the next EnterChild opens r's level with
    // nothing current.
    doc.RestartChildren();
    QVERIFY(doc.EnterChild());
    // With no current element at the new level, ElementText returns empty.
    QVERIFY(doc.ElementText().isEmpty());
    QVERIFY(doc.FindElement("g"));
    QCOMPARE(doc.Attribute("id"), QStringLiteral("1"));
    QVERIFY(doc.FindElement("g"));
    QCOMPARE(doc.Attribute("id"), QStringLiteral("2"));
    QVERIFY(doc.LeaveToParent());
    // Leaving makes the element that was current at the inner level, the second g, the parent's
    // current child.
    QCOMPARE(doc.ChildAttribute("id"), QStringLiteral("2"));
    // r sits at the top level, so there is no parent to leave to.
    QVERIFY(!doc.LeaveToParent());
}

void TestXmlDocument::elementText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "<a>x y</a>" << "x y";
    QTest::newRow("five entities") << "<a>&lt;&amp;&gt;&apos;&quot;</a>" << "<&>'\"";
    QTest::newRow("decimal and hex references") << "<a>&#65;&#x41;</a>" << "AA";
    // References above 0xFFFF decode to a surrogate pair, two UTF-16 units each.
    QTest::newRow("reference beyond the BMP") << "<a>&#x1F600;&#128512;</a>" << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    QTest::newRow("unknown names stay literal") << "<a>&nbsp;&foo; &amp</a>" << "&nbsp;&foo; &amp";
    // Zero, no digits, an empty hex part, eight digits, a stray letter and an uppercase 'X' all
    // keep the reference exactly as typed.
    QTest::newRow("bad references stay literal") << "<a>&#0;&#;&#x;&#12345678;&#6a;&#X41;</a>" << "&#0;&#;&#x;&#12345678;&#6a;&#X41;";
    QTest::newRow("seven digits") << "<a>&#0000065;&#x000041;</a>" << "AA";
    QTest::newRow("whitespace content") << "<a> \r\n</a>" << " \r\n";
    // CDATA content is taken raw, so its '&amp;' stays as it is, while the '&amp;' after the
    // section decodes to '&'.
    QTest::newRow("CDATA raw") << "<a>x<![CDATA[<b>&amp;]]>y&amp;</a>" << "x<b>&amp;y&";
    QTest::newRow("comments and PIs skipped") << "<a>x<!--c-->y<?p?>z</a>" << "xyz";
    // Text that is only whitespace next to the CDATA section is dropped, leaving 'v'.
    QTest::newRow("whitespace nodes around markup skipped") << "<a> <![CDATA[v]]> </a>" << "v";
    // An element that has child elements yields no text, not even the text around them.
    QTest::newRow("has child elements") << "<a>x<b/>y</a>" << "";
    QTest::newRow("empty element") << "<a/>" << "";
    QTest::newRow("no content") << "<a></a>" << "";
    QTest::newRow("not ended") << "<a>x" << "";
    QTest::newRow("Chinese") << "<a>中文&amp;字</a>" << "中文&字";
    QTest::newRow("lone end tag in content skipped") << "<a>x</b>y</a>" << "xy";
}

void TestXmlDocument::elementText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CXmlDocument doc(text);
    QVERIFY(doc.FindElement());
    QCOMPARE(doc.ElementText(), expected);
    // the same through the child cursor
    CXmlDocument wrapped(QStringLiteral("<w>") + text + QStringLiteral("</w>"));
    QVERIFY(wrapped.FindChild());
    QCOMPARE(wrapped.ChildText(), expected);
}

void TestXmlDocument::attributes_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("entity between words") << "<a v=\"b &amp; c\"/>" << "v" << "b & c";
    QTest::newRow("references") << "<a v='&#65;&#x41;'/>" << "v" << "AA";
    QTest::newRow("unknown entity literal") << "<a v='&copy;'/>" << "v" << "&copy;";
    QTest::newRow("single quotes hold double") << "<a v='say \"hi\"'></a>" << "v" << "say \"hi\"";
    QTest::newRow("spaces around =") << "<a  v = \"1\" >x</a>" << "v" << "1";
    // A '>' inside quotes does not end the tag.
    QTest::newRow("> inside a value") << "<a v=\"1>2\"/>" << "v" << "1>2";
    QTest::newRow("unquoted") << "<a v=12 w=3>x</a>" << "w" << "3";
    // The slash right after '=' is read as the unquoted value.
    QTest::newRow("unquoted slash after =") << "<a href=/>" << "href" << "/";
    // Here the '/' after the value is not part of it, so the unquoted value is just '1'.
    QTest::newRow("unquoted before />") << "<a v=1/>" << "v" << "1";
    QTest::newRow("missing") << "<a v='1'/>" << "w" << "";
    // Names match as whole names, so 'vv' is passed over in favour of 'v'.
    QTest::newRow("prefix of another name") << "<a vv='1' v='2'/>" << "v" << "2";
    // Values are skipped while searching, so the 'v' inside x's value does not match.
    QTest::newRow("value that looks like a name") << "<a x='v' v='2'/>" << "v" << "2";
    QTest::newRow("first of duplicates") << "<a v='1' v='2'/>" << "v" << "1";
    QTest::newRow("without value") << "<a v w='1'/>" << "v" << "";
    QTest::newRow("Chinese") << "<a 名='张&amp;三'/>" << "名" << "张&三";
    QTest::newRow("case-sensitive") << "<a V='1'/>" << "v" << "";
    // The tag name 'v' is not an attribute, and 'v2' is a longer name, so nothing matches.
    QTest::newRow("name never found in the tag name") << "<v v2='1'/>" << "v" << "";
}

void TestXmlDocument::attributes()
{
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    CXmlDocument doc(QStringLiteral("<r>") + tag + QStringLiteral("</r>"));
    QVERIFY(doc.FindChild());
    // The same attribute is read twice: once as a child of r, and once through Attribute after
    // entering the element.
    QCOMPARE(doc.ChildAttribute(name), expected);
    QVERIFY(doc.EnterChild());
    QCOMPARE(doc.Attribute(name), expected);
}

void TestXmlDocument::buildFromEmpty()
{
    CXmlDocument doc;
    QVERIFY(doc.Message().isEmpty());
    // A fresh document carries no message and is not well formed.
    QVERIFY(!doc.WellFormed());
    // Without ChildFlag the element goes in at the current level, which in an empty document makes
    // it the root.
    QVERIFY(doc.AppendElement("T"));
    QVERIFY(doc.WellFormed());
    QVERIFY(doc.AppendElement("L", QStringLiteral("1"), CXmlDocument::ChildFlag));
    QVERIFY(doc.AppendElement("M", QStringLiteral("a<b&c>'\""), CXmlDocument::ChildFlag));
    QVERIFY(doc.AppendElement("E", QString(), CXmlDocument::ChildFlag));
    // The generated text puts CRLF after each element line and writes an element with empty
    // content as a self-closed tag. Content escapes '<', '&' and '>' but leaves quotes as they
    // are.
    QCOMPARE(doc.Text(), QStringLiteral("<T>\r\n<L>1</L>\r\n<M>a&lt;b&amp;c&gt;'\"</M>\r\n<E/>\r\n</T>\r\n"));
    QCOMPARE(doc.ChildText(), QString()); // E, the current child, is empty
    // Adding F turns E's self-closed tag into a start and end pair around the new child.
    QVERIFY(doc.EnterChild());             // into E
    QVERIFY(doc.AppendElement("F", QStringLiteral("中"), CXmlDocument::ChildFlag));
    QCOMPARE(doc.Text(), QStringLiteral("<T>\r\n<L>1</L>\r\n<M>a&lt;b&amp;c&gt;'\"</M>\r\n<E>\r\n<F>中</F>\r\n</E>\r\n</T>\r\n"));
    QCOMPARE(Inspector::check(doc), QString());

    CXmlDocument parsed(doc.Text());
    QVERIFY(parsed.WellFormed());
    // Parsing the built text must give the same table that the edits kept.
    QCOMPARE(Inspector::shape(parsed), Inspector::shape(doc));
    QVERIFY(parsed.FindChild("M"));
    QCOMPARE(parsed.ChildText(), QStringLiteral("a<b&c>'\""));
}

void TestXmlDocument::buildAfterCurrentAndAtLevelEnd()
{
    CXmlDocument doc(QStringLiteral("<r>\r\n  <a/>\r\n  <c/>\r\n</r>"));
    QVERIFY(doc.FindElement("r"));
    QVERIFY(doc.FindChild("a"));
    QVERIFY(doc.EnterChild()); // current a
    QVERIFY(doc.AppendElement("b")); // after a, becomes current
    QVERIFY(doc.SetAttribute("k", QStringLiteral("v")));
    QVERIFY(doc.LeaveToParent());
    // After leaving, b is r's current child, because b was current at the inner level.
    QCOMPARE(doc.ChildAttribute("k"), QStringLiteral("v"));
    // With no current child, a ChildFlag append goes at the end of r's children, just before
    // '</r>'.
    doc.RestartChildren();
    QVERIFY(doc.AppendElement("d", QStringLiteral("4"), CXmlDocument::ChildFlag)); // last child
    // b is inserted after the indentation that stood before c and gets its own CRLF, so c starts
    // its line unindented; d comes last before '</r>'.
    QCOMPARE(doc.Text(), QStringLiteral("<r>\r\n  <a/>\r\n  <b k=\"v\"/>\r\n<c/>\r\n<d>4</d>\r\n</r>"));
    QCOMPARE(Inspector::check(doc), QString());
    CXmlDocument parsed(doc.Text());
    QCOMPARE(Inspector::shape(parsed), Inspector::shape(doc));

    // siblings at the top level: the blocks of an HTML fragment
    CXmlDocument html;
    for (int i = 0; i < 3; ++i) {
        // Without ChildFlag, each outer div goes after the previous one at the top level.
        QVERIFY(html.AppendElement("div"));
        QVERIFY(html.SetAttribute("class", QStringLiteral("pdiv")));
        QVERIFY(html.SetAttribute("sid", QString::number(i)));
        QVERIFY(html.AppendElement("div", QString(), CXmlDocument::ChildFlag));
        QVERIFY(html.EnterChild());
        QVERIFY(html.SetAttribute("class", QStringLiteral("t")));
        QVERIFY(html.AppendElement("b", QString(), CXmlDocument::ChildFlag));
        QVERIFY(html.EnterChild());
        QVERIFY(html.AppendElement("span", QStringLiteral("张->李"), CXmlDocument::ChildFlag));
        QVERIFY(html.LeaveToParent());
        QVERIFY(html.LeaveToParent());
        QVERIFY(html.AppendElement("font", QString(), CXmlDocument::ChildFlag));
        // After the two leaves the outer div is current at the top level, so there is no parent
        // left.
        QVERIFY(html.LeaveToParent() == false);
    }
    QVERIFY(!html.WellFormed()); // three top-level blocks
    QCOMPARE(Inspector::check(html), QString());
    CXmlDocument reparsed(html.Text());
    // The root-sibling message is the only one, and the table of the reparse matches the built
    // one.
    QCOMPARE(reparsed.Message(), QStringLiteral("Root element has sibling"));
    QCOMPARE(Inspector::shape(reparsed), Inspector::shape(html));
    // Attributes are written in double quotes in the order they were set, and '>' in content is
    // escaped.
    QVERIFY(html.Text().startsWith(QStringLiteral("<div class=\"pdiv\" sid=\"0\">\r\n<div class=\"t\">\r\n<b>\r\n<span>张-&gt;李</span>\r\n</b>\r\n</div>\r\n<font/>\r\n</div>\r\n<div class=\"pdiv\" sid=\"1\">")));
}

void TestXmlDocument::setAttributeEscapesAndReplaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // A new attribute is added after the tag name, before '/>'.
    QTest::newRow("appended, <") << "<region/>" << "<" << "<region v=\"&lt;\"/>";
    // Attribute values escape all five characters, unlike element content, where quotes stay as
    // they are.
    QTest::newRow("all five escaped") << "<r></r>" << "<&>'\"" << "<r v=\"&lt;&amp;&gt;&apos;&quot;\"></r>";
    // Replacing keeps the old quote style and leaves the rest of the tag exactly as it was.
    QTest::newRow("replaces a quoted value") << "<r a='1' v='old' b='2'>x</r>" << "new" << "<r a='1' v='new' b='2'>x</r>";
    // An unquoted value is replaced by a double-quoted one with '&' escaped.
    QTest::newRow("replaces an unquoted value") << "<r v=old>x</r>" << "n&" << "<r v=\"n&amp;\">x</r>";
    // The valueless attribute gets its value in place, before w.
    QTest::newRow("gives a valueless attribute a value") << "<r v w='1'/>" << "1" << "<r v=\"1\" w='1'/>";
    // Only the current element's own tag changes; the child's v is left untouched.
    QTest::newRow("keeps children in place") << "<r><c v='1'>x</c></r>" << "2" << "<r v=\"2\"><c v='1'>x</c></r>";
}

void TestXmlDocument::setAttributeEscapesAndReplaces()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    CXmlDocument doc(text);
    QVERIFY(doc.FindElement());
    QVERIFY(doc.SetAttribute("v", value));
    QCOMPARE(doc.Text(), expected);
    // Reading back decodes the escapes, so the value comes out as it was set.
    QCOMPARE(doc.Attribute("v"), value);
    QCOMPARE(Inspector::check(doc), QString());
    CXmlDocument parsed(doc.Text());
    QCOMPARE(Inspector::shape(parsed), Inspector::shape(doc));
}

void TestXmlDocument::appendRefusals()
{
    CXmlDocument doc;
    QVERIFY(!doc.AppendElement("x", QString(), CXmlDocument::ChildFlag)); // no current element
    QVERIFY(!doc.SetAttribute("a", QStringLiteral("1")));                 // no current element
    // Element names that are empty, start with a digit, or contain a space are all refused.
    QVERIFY(!doc.AppendElement(""));
    QVERIFY(!doc.AppendElement("1x"));
    QVERIFY(!doc.AppendElement("a b"));
    QVERIFY(doc.AppendElement("a"));
    // Attribute names that are empty or contain '=' are refused as well, and the text stays '<a/>'
    // plus CRLF.
    QVERIFY(!doc.SetAttribute("", QStringLiteral("1")));
    QVERIFY(!doc.SetAttribute("x=y", QStringLiteral("1")));
    QCOMPARE(doc.Text(), QStringLiteral("<a/>\r\n"));

    CXmlDocument unended(QStringLiteral("<a>"));
    QVERIFY(unended.FindElement());
    // An element with no end tag takes no child elements, but its start tag still takes
    // attributes.
    QVERIFY(!unended.AppendElement("b", QString(), CXmlDocument::ChildFlag));
    QVERIFY(unended.SetAttribute("k", QStringLiteral("1")));
    QCOMPARE(unended.Text(), QStringLiteral("<a k=\"1\">"));
}

// Random building through the API: the adjusted table must equal the table of the text parsed
// anew, and every value must read back.
void TestXmlDocument::randomBuildMatchesReparse()
{
    // A fixed seed makes every run repeat the same sequence of steps.
    QRandomGenerator rng(20240607);
    const QStringList names{"a", "row", "MsgInfo", "名字", "x_1", "y:z"};
    const QStringList values{"", "1", "a<b", "&amp;", "中文", "x'y\"z", " spaced "};
    // 40 rounds of 60 random steps each, with the table checked after every step.
    for (int round = 0; round < 40; ++round) {
        CXmlDocument doc;
        QVERIFY(doc.AppendElement("root"));
        QHash<QString, QString> attributeValues;
        for (int step = 0; step < 60; ++step) {
            const QString name = names[rng.bounded(int(names.size()))];
            const QString value = values[rng.bounded(int(values.size()))];
            // Child appends get cases 0 and 1, so two chances in seven; case 6 falls to the
            // default branch.
            switch (rng.bounded(7)) {
            case 0:
            case 1:
                // Return values are ignored here; a refused call, such as a ChildFlag append with
                // no current element, must still leave the table valid.
                doc.AppendElement(name, value, CXmlDocument::ChildFlag);
                break;
            case 2:
                doc.AppendElement(name, value);
                break;
            case 3:
                doc.EnterChild();
                break;
            case 4:
                doc.LeaveToParent();
                break;
            case 5:
                // Only an accepted set is read back, and it must return the value unescaped.
                if (doc.SetAttribute(name, value))
                    QCOMPARE(doc.Attribute(name), value);
                break;
            default:
                doc.RestartChildren();
                doc.FindChild();
                break;
            }
            QCOMPARE(Inspector::check(doc), QString());
        }
        CXmlDocument parsed(doc.Text());
        // Appends at the top level can add siblings to the root, so that message is the only one
        // allowed.
        QVERIFY2(parsed.Message().isEmpty() || parsed.Message() == QStringLiteral("Root element has sibling"),
                 qPrintable(parsed.Message()));
        QCOMPARE(Inspector::shape(parsed), Inspector::shape(doc));
    }
}

void TestXmlDocument::deepCopy()
{
    CXmlDocument doc(QStringLiteral("<r><a>1</a><b>2</b></r>"));
    QVERIFY(doc.FindChild("b"));
    // The copy holds its own table and cursor; the checks below show that edits to it leave doc's
    // text, attributes and children as they were.
    CXmlDocument copy(doc);
    QCOMPARE(copy.ChildText(), QStringLiteral("2")); // the cursor is copied
    QVERIFY(copy.AppendElement("c", QStringLiteral("3"), CXmlDocument::ChildFlag));
    QVERIFY(copy.SetAttribute("k", QStringLiteral("v")));
    QCOMPARE(doc.Text(), QStringLiteral("<r><a>1</a><b>2</b></r>"));
    QCOMPARE(doc.Attribute("k"), QString());
    // doc's cursor is still on b, its last child, so no c follows.
    QVERIFY(!doc.FindChild("c"));
    QCOMPARE(Inspector::check(doc), QString());
    QCOMPARE(Inspector::check(copy), QString());

    CXmlDocument assigned;
    // Assignment copies the same way, cursor included, so the current child is c with text '3'.
    assigned = copy;
    QCOMPARE(assigned.ChildText(), QStringLiteral("3"));
    QCOMPARE(assigned.Text(), copy.Text());
    QCOMPARE(Inspector::shape(assigned), Inspector::shape(copy));

    // a table of several pages copies entry for entry
    QString big = QStringLiteral("<r>");
    // 70000 elements fill at least two table pages, so the copy has to carry every page.
    for (int i = 0; i < 70000; ++i)
        big += QStringLiteral("<e>%1</e>").arg(i);
    big += QStringLiteral("</r>");
    CXmlDocument large(big);
    QVERIFY(large.tableStats().pages >= 2);
    CXmlDocument largeCopy(large);
    QCOMPARE(Inspector::shape(largeCopy), Inspector::shape(large));
    QVERIFY(largeCopy.FindElement());
    int count = 0;
    while (largeCopy.FindChild("e"))
        ++count;
    QCOMPARE(count, 70000);
    // The final failed FindChild does not move the cursor, so it rests on the last element,
    // '69999'.
    QCOMPARE(largeCopy.ChildText(), QStringLiteral("69999"));
}

void TestXmlDocument::longTags()
{
    // lengths beyond the bit fields of the table (22 and 10 bits)
    const QString value(5'000'000, QLatin1Char('v'));
    // The value of 5,000,000 units exceeds 2^22 = 4,194,304, and the end tag of 3 + 2000 + 1 =
    // 2004 units exceeds 2^10 = 1024.
    const QString end = QStringLiteral("</a") + QString(2000, QLatin1Char(' ')) + QLatin1Char('>');
    CXmlDocument doc(QStringLiteral("<r><a k=\"") + value + QStringLiteral("\">text") + end + QStringLiteral("<b/></r>"));
    QVERIFY2(doc.WellFormed(), qPrintable(doc.Message()));
    QVERIFY(doc.FindChild("a"));
    QCOMPARE(doc.ChildAttribute("k").size(), value.size());
    QCOMPARE(doc.ChildText(), QStringLiteral("text"));
    QVERIFY(doc.FindChild("b"));
    QCOMPARE(Inspector::check(doc), QString());
    doc.RestartChildren();
    QVERIFY(doc.FindChild("a"));
    QVERIFY(doc.EnterChild());
    // Shrinking the value from 5,000,000 units to 5 shifts everything after it, and the text and
    // table must both follow.
    QVERIFY(doc.SetAttribute("k", QStringLiteral("short")));
    QCOMPARE(doc.Attribute("k"), QStringLiteral("short"));
    QCOMPARE(doc.ElementText(), QStringLiteral("text"));
    QCOMPARE(Inspector::check(doc), QString());
}

void TestXmlDocument::millionElementsGrowByPages()
{
    QString text;
    // 3 units for '<r>', 4 for each '<e/>' and 4 for '</r>'; reserving up front means the string
    // never grows while it is built.
    text.reserve(3 + 1'000'000 * 4 + 4);
    text += QStringLiteral("<r>");
    for (int i = 0; i < 1'000'000; ++i)
        text += QStringLiteral("<e/>");
    text += QStringLiteral("</r>");
    CXmlDocument doc(text);
    QVERIFY(doc.WellFormed());
    const auto stats = doc.tableStats();
    // One million e elements plus the root r.
    QCOMPARE(stats.elements, 1'000'001);
    // The table grows by adding pages, so nothing is relocated while it grows.
    QCOMPARE(stats.relocations, 0);
    QCOMPARE(stats.capacity, stats.pages * CXmlDocument::PageEntries);
    // Capacity is a whole number of pages, and there are just enough of them for 1,000,002
    // entries, one more than the element count.
    QCOMPARE(stats.pages, (1'000'002 + CXmlDocument::PageEntries - 1) / CXmlDocument::PageEntries);
    QVERIFY(doc.FindElement("r"));
    QVERIFY(doc.AppendElement("last", QStringLiteral("x"), CXmlDocument::ChildFlag));
    QCOMPARE(doc.ChildText(), QStringLiteral("x"));
    // Appending to a table of a million elements still causes no relocation.
    QCOMPARE(doc.tableStats().relocations, 0);
}

void TestXmlDocument::tableMemoryIsBounded()
{
    QRandomGenerator rng(7);
    // The fragments open and close comments, CDATA sections and tags independently, so many end up
    // unbalanced.
    const QStringList pieces{"<a>", "</a>", "<b/>", "x", " ", "<!--", "-->", "<", ">", "'", "&amp;", "<![CDATA[", "]]>"};
    for (int size : {1, 10, 1000, 100'000, 300'000, 1'000'000}) {
        QString dense;
        while (dense.size() < size)
            dense += QStringLiteral("<a>");
        QString random;
        while (random.size() < size)
            random += pieces[rng.bounded(int(pieces.size()))];
        // The random UTF-16 units include NUL and lone surrogates.
        QString units(size, Qt::Uninitialized);
        for (QChar &c : units)
            c = QChar(char16_t(rng.bounded(0x10000)));
        for (const QString &text : {dense, random, units}) {
            CXmlDocument doc(text);
            const qsizetype inputBytes = text.size() * 2;
            // The table may take at most 12 times the input bytes plus 4096; for 1000 units that
            // is 12 * 2000 + 4096 = 28096 bytes.
            QVERIFY2(doc.tableStats().bytes <= 12 * inputBytes + 4096,
                     qPrintable(QStringLiteral("%1 table bytes for %2 input bytes").arg(doc.tableStats().bytes).arg(inputBytes)));
            QCOMPARE(Inspector::check(doc), QString());
        }
    }
}

// Runs the tests without a GUI application, and the moc include supplies the meta-object for the
// Q_OBJECT class.
QTEST_GUILESS_MAIN(TestXmlDocument)
#include "test_xml_document.moc"
