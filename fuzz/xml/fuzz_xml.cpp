// Parses any input, walks the whole tree reading every text and attribute, copies the document,
// builds on a copy, and checks the element table after each step.

#include "fuzz/support/fuzz_support.h"
#include "net/xml/xml_document.h"
#include "tests/xml/xml_table_probe.h"

#include <cstdint>
#include <cstring>

namespace {

void require(const CXmlDocument &doc, const char *step)
{
    const QString problem = CXmlDocumentInspector::check(doc);
    if (!problem.isEmpty())
        fuzz::fail(step, problem);
}

// Each lookup scans the tag, so reading every attribute of a tag is quadratic; past the first few
// only the last is read, which still reaches the end of the tag.
constexpr qsizetype kAttributesRead = 8;

void readElement(const CXmlDocument &doc, size_t &sink, bool child)
{
    sink += size_t((child ? doc.ChildText() : doc.ElementText()).size());
    QStringList names = CXmlDocumentInspector::attributeNames(doc, child);
    if (names.size() > kAttributesRead)
        names.remove(kAttributesRead - 1, names.size() - kAttributesRead);
    names << QStringLiteral("absent");
    for (const QString &name : names)
        sink += size_t((child ? doc.ChildAttribute(name) : doc.Attribute(name)).size());
}

// Depth first with the cursor alone, no recursion.
size_t walk(CXmlDocument &doc)
{
    size_t sink = 0;
    if (!doc.FindElement())
        return sink;
    readElement(doc, sink, false);
    for (;;) {
        if (doc.FindChild()) {
            readElement(doc, sink, true);
            doc.EnterChild();
            readElement(doc, sink, false);
            continue;
        }
        if (doc.LeaveToParent())
            continue;
        if (!doc.FindElement())
            break;
        readElement(doc, sink, false);
    }
    return sink;
}

QString decode(const uint8_t *data, size_t size)
{
    if (!size)
        return {};
    // first byte: how to read the rest, so that both raw UTF-16 and markup-heavy text get explored
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        QString s(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(s.data(), data, (size / 2) * 2);
        return s;
    }
    if (mode == 1)
        return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = decode(data, size);
    CXmlDocument doc(text);
    require(doc, "parse");
    (void)doc.Message();
    (void)doc.WellFormed();
    volatile size_t sink = walk(doc);

    CXmlDocument copy(doc);
    require(copy, "copy");
    if (CXmlDocumentInspector::shape(copy) != CXmlDocumentInspector::shape(doc))
        fuzz::fail("copy", QStringLiteral("elements differ from the original"));

    // build on the copy at a few places
    CXmlDocument build(doc);
    build.FindElement();
    for (int k = 0; k < 4; ++k) {
        build.AppendElement("n", k % 2 ? QStringLiteral("a<&>") : QString(), k % 3 ? CXmlDocument::ChildFlag : 0);
        build.SetAttribute(k % 2 ? "id" : "x", QStringLiteral("'\"<"));
        build.FindChild();
        build.EnterChild();
    }
    require(build, "build");
    sink = sink + walk(build);
    (void)sink;
    return 0;
}
