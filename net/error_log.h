#pragma once
#include <QString>
#include <mutex>

// Serialises appends to error.log across threads.
std::mutex& LogLock();

// Appends text (UTF-16 code units, nothing added) to the file at path. The mode is the C
// file-open mode; "a+,ccs=UTF-16LE" writes UTF-16LE with a byte-order mark only when the file
// is created. False when path is empty or the file cannot be opened.
bool WriteErrorLog(const QString& path, const QString& mode, const QString& text);

// The usual call: ProgramDirectory + "error.log" in "a+,ccs=UTF-16LE".
bool WriteErrorLog(const QString& programDirectory, const QString& text);
