/*
 * Wraps a method handler so that a store exception it throws becomes a SOAP fault carrying the
 * store's error message.
 */
#include "service/methods/master_methods.h"

#include "db/db_exception.h"

namespace service {

MethodHandler guardedHandler(MethodHandler handler)
{
    return [handler = std::move(handler)](const MethodCall& call) {
        try {
            return handler(call);
        } catch (const CDbException& e) {
            return MethodResult::Fault(QStringLiteral("Server was unable to process request. ") + e.errorMessage());
        }
    };
}

}  // namespace service
