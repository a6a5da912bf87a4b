#pragma once
// The change-password dialog's engine: the local checks and the call of "EditMsPass2".
#include "net/web_method.h"

#include <QString>

// The first failed check's message, or empty when the entries may be sent.
QString CheckPasswordChange(const QString& user, const QString& oldPassword, const QString& newPassword,
                            const QString& again);

enum class PasswordChange { Changed, WrongPassword, CallFailed };

// Calls the service; on CallFailed error holds the transport's reason.
PasswordChange ChangePassword(CSocketWebservice& client, const ServiceEndpoint& endpoint, const QString& user,
                              const QString& oldPassword, const QString& newPassword, QString& error);

// The message the outcome is reported with.
QString PasswordChangeMessage(PasswordChange outcome, const QString& error);
