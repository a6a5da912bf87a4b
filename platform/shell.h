#pragma once
// Starting programs and opening documents the way the desktop does, and where we live.
#include <QString>

namespace platform {

// The running executable's directory, with a trailing separator.
QString executableDirectory();

// A program's file name on this platform ("update" → "update.exe" on Windows).
QString executableName(const QString& baseName);

// Starts the program detached from us, with no arguments. False when it could not be started.
bool startDetached(const QString& program);

// Opens a file or an address with the system's handler.
bool openDocument(const QString& fileOrUrl);

// Whether visual styles are active; platforms without the notion answer false.
bool isThemeActive();

}  // namespace platform
