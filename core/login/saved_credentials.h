#pragma once
// The secrets of sign-in, kept in the credential store instead of the local database: the
// remembered password of each account and the proxy password.
#include "platform/credential_store.h"

#include <QString>

namespace login {

QString passwordKey(const QString& userName);
inline const QString kProxyPasswordKey = QStringLiteral("proxy");

using StoreResult = platform::CredentialStore::Result;

// After a successful login: keeps the password when remember is set, forgets it otherwise.
StoreResult rememberPassword(platform::CredentialStore& store, const QString& userName, const QString& password,
                             bool remember);

// The remembered password of the account, or empty.
StoreResult rememberedPassword(platform::CredentialStore& store, const QString& userName, QString& password);

// An empty password removes the entry.
StoreResult saveProxyPassword(platform::CredentialStore& store, const QString& password);

}  // namespace login
