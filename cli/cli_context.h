#pragma once
// What every command starts from: the program directory's settings in the command's own session
// values and a local database that exists and is up to date.
#include "session/session_data.h"

#include <QCommandLineParser>
#include <QString>

namespace cli {

enum ExitCode { Ok = 0, Refused = 1, Usage = 2, LocalFailure = 3 };

// --dir PATH: the program directory, by default the one this program lies in.
void addProgramDirectoryOption(QCommandLineParser& options);

// Writes text to stderr and returns code.
int fail(int code, const QString& text);

// Fills s from the program directory; false with the reason in error.
bool prepareProgramDirectory(const QString& directory, session::SessionData& s, QString& error);

}  // namespace cli
