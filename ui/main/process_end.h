#pragma once

// Ends the process at once with the code, as the hand-over to the updater and a closed update
// window require: a running download is not waited for.
[[noreturn]] void endProcess(int code);
