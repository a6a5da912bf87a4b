#pragma once
// Methods for exercising the client's transport: they echo what arrived.
#include "service/soap_front_end.h"

namespace service {

// "Echo" (text) returns text; "EchoParams" (a, b, c) returns an XML document listing the
// three values in order; "Slow" (text, ms) returns text, trickled over ms milliseconds.
void addTestMethods(SoapFrontEnd& soap, const QString& path);

}  // namespace service
