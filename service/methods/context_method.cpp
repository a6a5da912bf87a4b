/*
 * Registers a method whose handler gets the shared ServiceContext. A database exception thrown
 * inside it becomes a SOAP fault whose message starts with a fixed text and ends with the
 * database's message; other exceptions are not caught.
 */
#include "service/methods/master_methods.h"

#include "db/db_exception.h"

namespace service {

void addContextMethod(SoapFrontEnd& soap, ServiceContext& context, const QString& path, const QString& name,
                      const QStringList& parameters, ContextHandler handler)
{
    // context is captured by reference, so it must outlive the front end; the handler is copied
    // into the lambda.
    soap.addMethod(path, {name, parameters, [&context, handler](const MethodCall& call) {
                              try {
                                  return handler(context, call);
                              } catch (const CDbException& e) {
                                  return MethodResult::Fault(QStringLiteral("Server was unable to process request. ") +
                                                             e.errorMessage());
                              }
                          }});
}

}  // namespace service
