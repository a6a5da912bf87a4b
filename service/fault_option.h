#pragma once
// Faults asked for on the command line: --fault key:mode[:delayMs], for trying the client by hand
// (a test uses the control channel instead).
#include "service/fault_injection.h"

#include <QStringList>

namespace service {

// False with error set for a value that is not key:mode[:delayMs].
bool applyFaultOptions(const QStringList& values, FaultInjector& faults, QString* error);

}  // namespace service
