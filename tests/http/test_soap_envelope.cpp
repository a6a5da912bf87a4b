// The request envelope and the reading of reply envelopes, without a network.
#include "http/soap_envelope.h"
#include "http/soap_reply_reader.h"

#include <QTest>

using http_detail::buildSoapRequest;
using http_detail::readSoapReply;

namespace {

// Wraps body bytes in a complete SOAP 1.1 envelope, with the XML declaration and the soap prefix,
// so each row only has to spell out what goes inside soap:Body.
QByteArray envelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           + body + "</soap:Body></soap:Envelope>";
}

// Builds the reply to method "Get": GetResponse holding GetResult. The content goes in unchanged,
// so it must already be escaped the way a service would send it. For example, result("&lt;a&gt;")
// carries the text <a>.
QByteArray result(const QByteArray& content)
{
    return envelope("<GetResponse xmlns=\"http://tempuri.org/\"><GetResult>" + content + "</GetResult></GetResponse>");
}

// Reads body handed over in pieces of the given size, as a transfer delivers it.
http_detail::SoapReply readInPieces(const QByteArray& body, qsizetype size, bool xmlReply, qint64 holdLimit,
                                    bool* tooLarge = nullptr)
{
    // The sink the reader writes the decoded result into. The result is read from it only after
    // finish has reported success.
    http_detail::SoapResultText text;
    http_detail::SoapReplyReader reader(QStringLiteral("Get"), xmlReply, text, holdLimit);
    // Feeds slices of at most size bytes, and qMin shortens the last one. A 10-byte body with size
    // 3 goes in as 3, 3, 3 and 1 bytes. An empty body is never fed, so finish alone decides the
    // outcome.
    for (qsizetype at = 0; at < body.size(); at += size)
        reader.feed(QByteArrayView(body).sliced(at, qMin(size, body.size() - at)));
    // finish comes after the last piece, so a body that stops in the middle of a tag, reference or
    // character can still be reported.
    http_detail::SoapReply reply = reader.finish();
    // On failure the reply keeps what finish gave it, and the sink's partial text is ignored. This
    // lets readingInPiecesGivesTheSame compare against the whole-buffer reading.
    if (reply.ok)
        reply.result = text.result();
    if (tooLarge)
        *tooLarge = reader.tooLarge();
    return reply;
}

}  // namespace

// Qt Test case: each private slot is one test, and each _data slot fills the rows that the slot of
// the same name fetches with QFETCH.
class SoapEnvelopeTest : public QObject {
    Q_OBJECT
private slots:
    // The parameter array alternates names and values. Six entries make three pairs. They must
    // come out in that order, and the null QString must still give an empty <spass></spass>.
    void requestCarriesPairsInOrderEvenWhenEmpty()
    {
        const QString params[] = {QStringLiteral("uname"), QStringLiteral("园长<&>\r\n"), QStringLiteral("spass"),
                                  QString(), QStringLiteral("lastupdatetime"), QStringLiteral("2009-10-10T10:10:10")};
        QByteArray body;
        QString error;
        QVERIFY(buildSoapRequest(QStringLiteral("http://tempuri.org/"), QStringLiteral("NewMasterLogin"), params, 6,
                                 body, error));
        const QString xml = QString::fromUtf8(body);
        // The expected text shows <, & and > escaped as entities and CR written as &#xD;, while LF
        // stays a literal line break. contains() pins only the body part, not the envelope head.
        QVERIFY(xml.contains(QStringLiteral("<soap:Body><NewMasterLogin xmlns=\"http://tempuri.org/\">"
                                            "<uname>园长&lt;&amp;&gt;&#xD;\n</uname><spass></spass>"
                                            "<lastupdatetime>2009-10-10T10:10:10</lastupdatetime>"
                                            "</NewMasterLogin></soap:Body></soap:Envelope>")));
    }

    // Each row holds one thing the request builder must refuse. An odd count leaves the last name
    // without a value, names with a space, markup or slash are not usable element names, and
    // U+0001 and an unpaired surrogate cannot be written in XML 1.0.
    void requestRefusesWhatXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("odd count") << "M" << QStringList{"a", "1", "b"};
        QTest::newRow("bad parameter name") << "M" << QStringList{"a b", "1"};
        QTest::newRow("markup in name") << "M" << QStringList{"a><x", "1"};
        QTest::newRow("bad method name") << "M/x" << QStringList{};
        QTest::newRow("control character") << "M" << QStringList{"a", QString(QChar(0x01))};
        QTest::newRow("lone surrogate") << "M" << QStringList{"a", QString(QChar(0xD800))};
    }
    void requestRefusesWhatXmlCannotCarry()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, params);
        QByteArray body;
        QString error;
        // The count is passed separately from the array, so the "odd count" row hands over 3
        // entries.
        QVERIFY(!buildSoapRequest(QStringLiteral("http://tempuri.org/"), method, params.constData(),
                                  int(params.size()), body, error));
        // A refusal must also explain itself; a false return with an empty error would fail here.
        QVERIFY(!error.isEmpty());
    }

    // Columns: the reply bytes, whether the result is to be read as an XML document, and the
    // expected decoded text. Numeric references are decimal or hex, up to U+1F600 and CR, and
    // CDATA text is taken literally, so its &amp; survives. An empty GetResult element, or none at
    // all, still reads as success with an empty result.
    void replyValues_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("xmlReply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << result("1") << false << "1";
        QTest::newRow("named entities") << result("&lt;a&gt; &amp; &quot;&apos;") << false << "<a> & \"'";
        QTest::newRow("numeric references") << result("&#65;&#x42;&#x4E2D;&#x1F600;&#xD;") << false
                                            << QString(QStringLiteral("AB中") + QString::fromUcs4(U"\U0001F600") + u'\r');
        QTest::newRow("CR LF kept") << result("a\r\nb\nc") << false << "a\r\nb\nc";
        QTest::newRow("CDATA") << result("<![CDATA[<x>&amp;]]>y") << false << "<x>&amp;y";
        QTest::newRow("Chinese") << result("你好，园长") << false << "你好，园长";
        QTest::newRow("empty element") << envelope("<GetResponse><GetResult /></GetResponse>") << false << "";
        QTest::newRow("empty content") << result("") << false << "";
        QTest::newRow("result missing") << envelope("<GetResponse xmlns=\"http://tempuri.org/\" />") << false << "";
        QTest::newRow("escaped XML document") << result("&lt;T&gt;&lt;L&gt;1&lt;/L&gt;&lt;/T&gt;") << true
                                              << "<T><L>1</L></T>";
        // With xmlReply set, inline markup comes back exactly as written, and a '>' inside a
        // quoted attribute must not end the tag.
        QTest::newRow("inline XML") << result("<T a=\"x>y\"><L>1</L></T>") << true << "<T a=\"x>y\"><L>1</L></T>";
        // A leading UTF-8 byte order mark and a prefix other than soap are accepted. A GetResult
        // inside the Header is ignored, because only the one under Body counts, so the result is
        // "yes", not "no".
        QTest::newRow("other prefix, header, BOM")
            << QByteArray("\xEF\xBB\xBF<s:Envelope xmlns:s=\"x\"><s:Header><GetResult>no</GetResult></s:Header>"
                          "<s:Body><GetResponse><GetResult>yes</GetResult></GetResponse></s:Body></s:Envelope>")
            << false << "yes";
        // Comments and the XML declaration are skipped, and the text on both sides of a comment
        // inside GetResult joins into "vw".
        QTest::newRow("comment and declaration") << QByteArray("<?xml version=\"1.0\"?><!-- c --><Envelope><Body><R>"
                                                               "<GetResult>v<!-- c -->w</GetResult></R></Body></Envelope>")
                                                 << false << "vw";
        // 200000 empty comments before the envelope and 200000 processing instructions inside the
        // result must still read to "vw".
        QTest::newRow("a great many comments and declarations")
            << QByteArray("<!---->").repeated(200000) + result("v" + QByteArray("<?p?>").repeated(200000) + "w")
            << false << "vw";
    }
    // Reads the whole reply in one call; on failure the reason is printed with the assertion.
    void replyValues()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, xmlReply);
        QFETCH(QString, expected);
        const auto read = readSoapReply(reply, QStringLiteral("Get"), xmlReply);
        QVERIFY2(read.ok, qPrintable(read.reason));
        QCOMPARE(read.result, expected);
    }

    // Each row is a fault reply and a fragment its reason must contain. The faultstring is decoded
    // (&amp; becomes &). With only a faultcode, the code itself is the text. A SOAP 1.2 fault
    // gives its Reason/Text.
    void faultsGiveTheirText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("SOAP 1.1") << envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                              "<faultstring>用户名 &amp; 密码错误</faultstring></soap:Fault>")
                                  << "用户名 & 密码错误";
        QTest::newRow("only a code") << envelope("<soap:Fault><faultcode>soap:Client</faultcode></soap:Fault>")
                                     << "soap:Client";
        QTest::newRow("SOAP 1.2") << envelope("<soap:Fault><soap:Code><soap:Value>x</soap:Value></soap:Code>"
                                              "<soap:Reason><soap:Text>bad thing</soap:Text></soap:Reason></soap:Fault>")
                                  << "bad thing";
    }
    void faultsGiveTheirText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        // Faults are read with xmlReply true: a fault wins over the kind of result asked for.
        const auto read = readSoapReply(reply, QStringLiteral("Get"), true);
        QVERIFY(!read.ok);
        // fault separates a reply the service meant as an error from a reply that could not be
        // read.
        QVERIFY(read.fault);
        QVERIFY2(read.reason.contains(text), qPrintable(read.reason));
    }

    // Replies that must fail as unreadable. Some are not XML or not SOAP. Some are cut short or
    // have mismatched ends. Others carry an unknown entity, a surrogate or NUL reference, a signed
    // reference or a bare ampersand, bytes that are not UTF-8, a DOCTYPE with its own entity, a
    // missing or empty Body, content after the root, markup in a plain-value reply, or an
    // unterminated comment or CDATA.
    void badRepliesFailWithAReason_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("xmlReply");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blank") << QByteArray(" \r\n") << false;
        QTest::newRow("HTML page") << QByteArray("<html><body>error</body></html>") << false;
        QTest::newRow("plain text") << QByteArray("Internal Server Error") << false;
        QTest::newRow("cut off") << result("abc").left(120) << false;
        QTest::newRow("mismatched end") << envelope("<R><GetResult>a</R></GetResult>") << false;
        QTest::newRow("unknown entity") << result("&nbsp;") << false;
        QTest::newRow("bad reference") << result("&#xD800;") << false;
        QTest::newRow("reference to NUL") << result("&#0;") << false;
        QTest::newRow("signed reference") << result("&#+65;") << false;
        QTest::newRow("bare ampersand") << result("a & b") << false;
        QTest::newRow("not UTF-8") << result("\xC3\x28") << false;
        QTest::newRow("Latin-1 bytes") << result("caf\xE9") << false;
        QTest::newRow("DOCTYPE") << QByteArray("<!DOCTYPE E [<!ENTITY x \"y\">]>") + result("&x;") << false;
        QTest::newRow("no body") << QByteArray("<soap:Envelope xmlns:soap=\"x\"></soap:Envelope>") << false;
        QTest::newRow("empty body") << envelope("") << false;
        QTest::newRow("two roots") << result("1") + "<x/>" << false;
        QTest::newRow("text after root") << result("1") + "junk" << false;
        QTest::newRow("markup in a value reply") << result("<T/>") << false;
        QTest::newRow("unterminated comment") << result("<!-- x") << false;
        QTest::newRow("unterminated CDATA") << result("<![CDATA[x") << false;
        // The rows from here are read as XML documents, so they test how the inline markup itself
        // is checked.
        QTest::newRow("tag name starting with a digit") << result("<1a>x</1a>") << true;
        QTest::newRow("unquoted attribute") << result("<T a=1/>") << true;
        QTest::newRow("markup in an attribute") << result("<T a=\"<\"/>") << true;
        QTest::newRow("end tag with attribute") << result("<T></T a=\"1\">") << true;
        // 5000 nested <a> elements inside the result must be refused.
        QTest::newRow("deep nesting") << result(QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000))
                                      << true;
    }
    void badRepliesFailWithAReason()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, xmlReply);
        const auto read = readSoapReply(reply, QStringLiteral("Get"), xmlReply);
        QVERIFY(!read.ok);
        // fault stays false: these replies are broken, not SOAP faults, and the reason must still
        // say why.
        QVERIFY(!read.fault);
        QVERIFY(!read.reason.isEmpty());
    }

    // Every split of the bytes gives what the whole body gives, reasons and their positions included.
    void readingInPiecesGivesTheSame_data()
    {
        // Rows built so a piece boundary can land inside a reference, a multi-byte character, a
        // tag, a byte order mark or a comment. Rows truncated with left or chopped end the input
        // before the token is complete.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("xmlReply");
        QTest::newRow("escaped document") << result("&lt;T&gt;&lt;L a=&quot;1&quot;&gt;x&amp;amp;y&lt;/L&gt;&lt;/T&gt;")
                                          << true;
        QTest::newRow("references and text") << result("&#65;&#x1F600;你好&#xD;&amp;") << false;
        QTest::newRow("inline markup after text") << result("a&lt;b <!-- c --><T x=\"1>2\">&amp;<![CDATA[<y>]]></T>z")
                                                  << true;
        QTest::newRow("CDATA, comment, declaration")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c -->") + result("v<![CDATA[<&>]]><?p?>w") << false;
        QTest::newRow("fault") << envelope("<soap:Fault><faultcode>c</faultcode><faultstring>甲 &amp; 乙</faultstring>"
                                           "</soap:Fault>")
                               << true;
        QTest::newRow("cut in a tag") << result("abc").left(150) << false;
        QTest::newRow("cut in a reference") << result("abc&am").left(157) << false;
        QTest::newRow("mismatched end late") << envelope("<R><GetResult>" + QByteArray(300, 'x') + "</R>") << false;
        QTest::newRow("unterminated CDATA") << result("<![CDATA[ x") << false;
        QTest::newRow("unterminated comment") << result("<!-- x") << false;
        QTest::newRow("bad tag") << result("<a b=c>") << true;
        QTest::newRow("bare ampersand") << result(QByteArray(40, 'y') + "a & b" + QByteArray(40, 'y')) << false;
        // The body holds both an XML error and a bad UTF-8 byte. Whichever is reported first must
        // be the same for the whole reply and for every split.
        QTest::newRow("bad UTF-8 after bad XML") << envelope("</x>") + "\xC3" << false;
        QTest::newRow("cut UTF-8") << result("中").chopped(60) + "\xE4\xB8" << false;
        QTest::newRow("blank") << QByteArray(" \n ") << false;
        // Two byte order marks before the envelope and two inside the result text.
        QTest::newRow("byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + result("a\xEF\xBB\xBF\xEF\xBB\xBF") << false;
        QTest::newRow("byte order mark in a tag") << envelope("<R\xEF\xBB\xBF <x") << false;
    }
    void readingInPiecesGivesTheSame()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, xmlReply);
        // The one-call reading is the reference. Piece sizes 1, 2, 3, 5 and 7 cut multi-byte
        // characters and references at different offsets, and 64 cuts less often.
        const auto whole = readSoapReply(reply, QStringLiteral("Get"), xmlReply);
        for (const qsizetype size : {1, 2, 3, 5, 7, 64}) {
            // The hold limit of 1 << 20, 1048576 bytes, is far above any row here, so the limit
            // never changes the outcome.
            const auto pieces = readInPieces(reply, size, xmlReply, 1 << 20);
            QCOMPARE(pieces.ok, whole.ok);
            QCOMPARE(pieces.fault, whole.fault);
            QCOMPARE(pieces.result, whole.result);
            // Reasons are compared as whole strings, so any position they carry must be the same
            // however the bytes arrived.
            QCOMPARE(pieces.reason, whole.reason);
        }
    }

    // Only what waits for the rest of a token counts against the limit, not the result's length.
    void theLimitCountsWhatIsHeld()
    {
        // Preset to true, so a false afterwards can only have come from reader.tooLarge().
        bool tooLarge = true;
        // 20000 escaped rows decode to far more than the 8192-byte hold limit. The reading must
        // still succeed, because decoded text that is complete is not counted as held.
        const QByteArray text = QByteArray("&lt;row&gt;甲&lt;/row&gt;").repeated(20000);
        const auto read = readInPieces(result(text), 4096, true, 8192, &tooLarge);
        QVERIFY2(read.ok && !tooLarge, qPrintable(read.reason));
        QCOMPARE(read.result, QString::fromUtf8(QByteArray("<row>甲</row>").repeated(20000)));
        // A single tag with a 20000-byte attribute cannot be finished until its closing quote
        // arrives. Over 8192 bytes it must set tooLarge; the reply itself is not checked.
        readInPieces(result("<T a=\"" + QByteArray(20000, 'x') + "\"/>"), 4096, true, 8192, &tooLarge);
        QVERIFY(tooLarge);
    }

    void longFaultTextIsClipped()
    {
        // A 100000-character faultstring must still give a fault, but the reason is clipped below
        // 2000 characters.
        const QByteArray text(100000, 'x');
        const auto read = readSoapReply(envelope("<soap:Fault><faultstring>" + text + "</faultstring></soap:Fault>"),
                                        QStringLiteral("Get"), false);
        QVERIFY(read.fault);
        QVERIFY(read.reason.size() < 2000);
    }
};

QTEST_GUILESS_MAIN(SoapEnvelopeTest)
#include "test_soap_envelope.moc"
