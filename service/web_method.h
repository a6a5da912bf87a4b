#pragma once
// What a web method of the demo service is: a name, its parameter names, a handler.
#include <QString>
#include <QStringList>
#include <functional>

namespace service {

// The parameters of one call, in the order the method declares them.
class MethodCall {
public:
    MethodCall(QStringList names, QStringList values) : names_(std::move(names)), values_(std::move(values)) {}
    QString value(const QString& name) const { return values_.value(names_.indexOf(name)); }
    const QStringList& names() const { return names_; }
    const QStringList& values() const { return values_; }

private:
    QStringList names_;
    QStringList values_;
};

// A method's answer: a value (an XML document is a value too) or a fault.
struct MethodResult {
    QString value;
    bool fault = false;
    QString faultString;
    int trickleMs = 0;  // send the reply in pieces spread over this time

    static MethodResult Value(QString text)
    {
        MethodResult result;
        result.value = std::move(text);
        return result;
    }
    static MethodResult Fault(QString reason)
    {
        MethodResult result;
        result.fault = true;
        result.faultString = std::move(reason);
        return result;
    }
};

using MethodHandler = std::function<MethodResult(const MethodCall&)>;

struct WebMethod {
    QString name;
    QStringList parameters;  // every one must be present in a request, empty or not
    MethodHandler handler;
};

}  // namespace service
