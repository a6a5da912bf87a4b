#pragma once
// Builds a reply document top-down with the project's XML document: open an element, give it
// attributes and children, close it again.
#include "net/xml/xml_document.h"

namespace service {

class ReplyBuilder {
public:
    explicit ReplyBuilder(QAnyStringView root) { doc_.AppendElement(root); }

    // A child with text content, left closed.
    ReplyBuilder& text(QAnyStringView name, const QString& value)
    {
        doc_.AppendElement(name, value, CXmlDocument::ChildFlag);
        return *this;
    }
    // A child that becomes the element attributes and children go to, until close().
    ReplyBuilder& open(QAnyStringView name)
    {
        doc_.AppendElement(name, QString(), CXmlDocument::ChildFlag);
        doc_.EnterChild();
        return *this;
    }
    ReplyBuilder& attribute(QAnyStringView name, const QString& value)
    {
        doc_.SetAttribute(name, value);
        return *this;
    }
    ReplyBuilder& attribute(QAnyStringView name, long long value) { return attribute(name, QString::number(value)); }
    ReplyBuilder& close()
    {
        doc_.LeaveToParent();
        return *this;
    }

    const QString& document() const { return doc_.Text(); }

private:
    CXmlDocument doc_;
};

}  // namespace service
