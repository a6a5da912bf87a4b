#pragma once
// The application object: prepares the process and the session, then runs the login window and
// the main window in turn.
#include "session/session.h"

class CPondmereApp {
public:
    const session::Session& session() const { return session_; }

    // Always false: the windows run inside it, and the process ends when it returns.
    bool InitInstance();
    // After the windows have closed (and ended their work): the process-wide parts.
    int ExitInstance();

    int CountRunningCopies() const;

private:
    bool RunWindows();
    void RunMainWindow();

    session::Session session_;
    int fontId_ = -1;
    bool socketsStarted_ = false;
};
