/*
 * Reads one line of standard input, optionally with terminal echo switched off. readHiddenLine
 * checks that stdin is a terminal and writes the prompt to stderr. It then creates a HiddenInput
 * guard, whose constructor saves the terminal or console mode and clears echo. readInputLine does
 * the reading, and the guard's destructor puts the saved mode back when readHiddenLine returns. If
 * the mode cannot be read or changed, nothing is read and nullopt is returned.
 */
#include "platform/terminal.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// Echo off while it lives; restored however the read ends.
class HiddenInput {
public:
    HiddenInput()
    {
#ifdef _WIN32
        input_ = GetStdHandle(STD_INPUT_HANDLE);
        // GetConsoleMode fails on a handle that is no console, and && then skips SetConsoleMode.
        // active_ is true only when both calls succeed, so the destructor restores only a mode
        // that was actually changed.
        active_ = GetConsoleMode(input_, &saved_) && SetConsoleMode(input_, saved_ & ~DWORD(ENABLE_ECHO_INPUT));
#else
        active_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // ECHONL still echoes the newline, so the cursor moves on after Enter while the typed
            // characters stay hidden. Windows has no such flag, which is why readHiddenLine prints
            // the newline itself there.
            quiet.c_lflag |= ECHONL;
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~HiddenInput()
    {
#ifdef _WIN32
        if (active_)
            SetConsoleMode(input_, saved_);
#else
        if (active_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
#ifdef _WIN32
    HANDLE input_ = nullptr;
    DWORD saved_ = 0;
#else
    termios saved_{};
#endif
};

}  // namespace

bool inputIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<QString> readInputLine()
{
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    // A last line without '\n' is still returned. Only EOF with nothing read gives nullopt, so an
    // empty line gives an empty string.
    if (c == EOF && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString text = QString::fromStdString(line);
    line.assign(line.size(), '\0');  // the secret does not linger in this buffer
    return text;
}

std::optional<QString> readHiddenLine(const QString& prompt)
{
    if (!inputIsTerminal())
        return std::nullopt;
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    HiddenInput hidden;
    if (!hidden.active())
        return std::nullopt;
    std::optional<QString> line = readInputLine();
#ifdef _WIN32
    std::fputc('\n', stderr);
#endif
    return line;
}

}  // namespace platform
