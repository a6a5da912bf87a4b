#pragma once
// Signing in from the command line, shared by the commands that need the service's answer to a
// sign-in: --user, --password, --remember and --forget.
#include "session/session_data.h"

#include <QCommandLineParser>
#include <QString>

namespace cli {

void addSignInOptions(QCommandLineParser& options);

// Empty when the sign-in options go together; otherwise the usage error.
QString signInOptionsError(const QCommandLineParser& options);

// Signs in as the login window does and stores what it stores, with the account of --user (or
// the last one) and the password of --password (or the remembered one). Needs a prepared
// program directory (s as prepareProgramDirectory left it), and puts what it read into s. Returns
// Ok, or the exit code with the reason in failure.
int signIn(const QCommandLineParser& options, session::SessionData& s, QString& failure);

}  // namespace cli
