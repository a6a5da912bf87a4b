#pragma once
// The signed-in account the messaging commands work for: the last account that signed in
// (pondmere-cli login), its garden, classes, children and teachers, read from config.
#include "session/session_data.h"
#include "core/messaging/message_fetch.h"
#include "core/messaging/status_sink.h"

#include <QString>

namespace cli {

// Prepares the program directory and loads the last account into s. False with the reason when
// nobody has signed in yet or config cannot be read.
bool loadSignedInSession(const QString& directory, session::SessionData& s, QString& error);

messaging::FetchSettings fetchSettings(const session::SessionData& s);
// Progress texts go to stderr, one a line.
messaging::StatusSink stderrStatus();

}  // namespace cli
