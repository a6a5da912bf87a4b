#pragma once
// The application object: prepares the process, then runs the login window and the main window.

class CPondmereApp {
public:
    // Always false: the windows run inside it, and the process ends when it returns.
    bool InitInstance();
    int ExitInstance();

    int CountRunningCopies() const;

private:
    bool RunWindows();
    void RunMainWindow();

    int fontId_ = -1;
    bool socketsStarted_ = false;
};
