/*
 * Counts live holds in one process-wide atomic counter: each object increments it when built and
 * decrements it when destroyed, so automationHeld reports whether any still exists.
 */
#include "platform/automation_hold.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<int> holds{0};
}

AutomationHold::AutomationHold()
{
    ++holds;
}

AutomationHold::~AutomationHold()
{
    --holds;
}

std::unique_ptr<AutomationHold> holdAutomation()
{
    return std::make_unique<AutomationHold>();
}

bool automationHeld()
{
    return holds.load() != 0;
}

}  // namespace platform
