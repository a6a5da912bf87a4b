#include "core/messaging/history_fragment.h"

#include "core/messaging/message_time.h"
#include "http/host_address.h"
#include "net/xml/xml_document.h"

#include <QRegularExpression>

namespace messaging {

namespace {

const QString kFace = QStringLiteral("黑体");

// Adds a child to the current element and steps into it.
void enterNewChild(CXmlDocument& doc, const char* name, const QString& value = QString())
{
    doc.AppendElement(QLatin1String(name), value, CXmlDocument::ChildFlag);
    doc.EnterChild();
}

void setFont(CXmlDocument& doc, const QString& colour)
{
    if (!colour.isEmpty())
        doc.SetAttribute(u"color", colour);
    doc.SetAttribute(u"size", QStringLiteral("2"));
    doc.SetAttribute(u"face", kFace);
}

// Leaves the document with the block's outer div as the current element of the top level.
void appendBlock(CXmlDocument& doc, const HistoryRow& row, int principalId, const QString& fileHost)
{
    doc.AppendElement(u"div");
    doc.SetAttribute(u"class", QStringLiteral("pdiv"));
    doc.SetAttribute(u"sid", QStringLiteral("123"));
    doc.SetAttribute(u"b", http::hostUrl(http::inSchemeOf(row.HttpHost, fileHost),
                                         QStringLiteral("/Attachment/")));
    doc.SetAttribute(u"f", row.att);

    enterNewChild(doc, "div");
    doc.SetAttribute(u"class", QStringLiteral("t"));
    enterNewChild(doc, "b");
    enterNewChild(doc, "font");
    setFont(doc, SenderColour(row, principalId));
    doc.AppendElement(u"span", row.SendName + QStringLiteral("->") + row.RvName, CXmlDocument::ChildFlag);
    doc.LeaveToParent();  // b
    doc.LeaveToParent();  // div.t
    enterNewChild(doc, "font");
    setFont(doc, kTimeColour);
    doc.AppendElement(u"span", ListTimeText(row.intime), CXmlDocument::ChildFlag);
    doc.LeaveToParent();  // div.t
    doc.LeaveToParent();  // the block

    enterNewChild(doc, "font");
    doc.SetAttribute(u"face", kFace);
    doc.SetAttribute(u"size", QStringLiteral("2"));
    enterNewChild(doc, "div", row.msginfo);
    doc.SetAttribute(u"class", QStringLiteral("m"));
    doc.LeaveToParent();  // font
    doc.LeaveToParent();  // the block
}

// "<x a="1"/>" becomes "<x a="1"></x>". Every "<" and ">" inside texts and attribute values
// was escaped by the document, so each literal one belongs to a tag written here.
QString withEndTags(const QString& text)
{
    static const QRegularExpression empty(QStringLiteral("<([A-Za-z]+)([^<>]*)/>"));
    QString out = text;
    out.replace(empty, QStringLiteral("<\\1\\2></\\1>"));
    return out;
}

}  // namespace

QString SenderColour(const HistoryRow& row, int principalId)
{
    return row.sendid == principalId ? kPrincipalColour : kOthersColour;
}

QString BuildHistoryFragment(const QList<HistoryRow>& rows, int principalId, const QString& fileHost)
{
    CXmlDocument doc;
    for (const HistoryRow& row : rows)
        appendBlock(doc, row, principalId, fileHost);
    return withEndTags(doc.Text());
}

}  // namespace messaging
