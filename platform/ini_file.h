#pragma once
// Private-profile (INI) access with the semantics the programs rely on: a missing file, section
// or key reads as the default; a read buffer of N characters keeps at most N - 1 of them; a write
// keeps every other section, key, comment and line in place.
#include <QString>

namespace platform {

QString readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          int bufferSize, const QString& path);

// Writes key = value in section, creating the section or file when needed. False when the file
// cannot be written.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path);

// Decimal conversion as the programs do it: leading blanks and sign, then digits; anything else
// (or nothing) gives 0.
int profileInt(const QString& text);

}  // namespace platform
