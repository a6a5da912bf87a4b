#pragma once
// Commands read from standard input when the service runs under a test:
//   fault <key> <mode> [delayMs] [times]   play a fault (modes in fault_injection.h)
//   clear                                  forget every fault
//   quit                                   stop the service
// Each command is answered on standard output with "ok" or "error: <why>".
#include "service/fault_injection.h"

#include <functional>

namespace service {

// Reads commands on a background thread until quit or end of input.
void startControlChannel(FaultInjector& faults, std::function<void()> quit);

}  // namespace service
