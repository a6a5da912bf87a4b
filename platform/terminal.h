#pragma once
// Reading a secret from the user's terminal without showing it.
#include <QString>
#include <optional>

namespace platform {

// Whether standard input is a terminal a person types at.
bool inputIsTerminal();

// Writes prompt to standard error and reads one line from the terminal with echo off.
// nullopt when standard input is no terminal or was closed.
std::optional<QString> readHiddenLine(const QString& prompt);

// One line of standard input (a secret piped in), without its line end; nullopt at end of input.
std::optional<QString> readInputLine();

}  // namespace platform
