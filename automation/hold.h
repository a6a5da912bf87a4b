#pragma once
// One test hook of the program (a page working through its steps) asks another (the main
// window's, which ends the program) to wait until it is done.
#include <memory>

namespace automation {

class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

std::unique_ptr<Hold> hold();
// True while any hold lives.
bool held();

}  // namespace automation
