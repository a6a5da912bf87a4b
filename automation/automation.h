#pragma once
// The programs' test hooks, built only with PONDMERE_TEST_HOOKS and attached from main(). They act
// only when the environment asks (PONDMERE_TEST_*), find the windows by object name as they are
// shown, and report or drive them as the end-to-end tests, the desktop flows and the benchmarks
// need; no window knows of them.
#include <functional>

namespace session {
struct SessionData;
}

namespace automation {

// The session as the windows see it, read when a report is written.
using SessionView = std::function<const session::SessionData&()>;

// The client: the windows' steps and reports, and the store pause (the companion attaches only
// that one, see store_pause.h).
void attachToClient(SessionView session);

}  // namespace automation
