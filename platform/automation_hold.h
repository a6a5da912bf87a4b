#pragma once
// Test runs only: one test hook of the program (a page working through its steps) asks another
// (the main window's, which ends the program) to wait until it is done.
#include <memory>

namespace platform {

class AutomationHold {
public:
    AutomationHold();
    ~AutomationHold();
    AutomationHold(const AutomationHold&) = delete;
    AutomationHold& operator=(const AutomationHold&) = delete;
};

std::unique_ptr<AutomationHold> holdAutomation();
// True while any hold lives.
bool automationHeld();

}  // namespace platform
