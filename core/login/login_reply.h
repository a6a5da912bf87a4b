#pragma once
// The reply of "NewMasterLogin": the account, the garden with its classes, teachers and
// children, stored in the local database and read into the values given.
#include "session/session_data.h"

#include <QString>

// Parses and stores the reply. On false errorText says why (empty after a database failure
// that no step reports itself). Each save step is its own transaction; what an earlier step
// committed stays when a later one fails.
bool ProcessLoginReply(const QString& reply, QString& errorText, session::SessionData& state);
