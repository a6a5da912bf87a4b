/*
 * Maps sign-in secrets to entries in the platform credential store. An account's password is kept
 * under "login:" followed by its user name, and the proxy password under one fixed key. Removing
 * an entry stands for "not remembered".
 */
#include "core/login/saved_credentials.h"

namespace login {

QString passwordKey(const QString& userName)
{
    return QStringLiteral("login:") + userName;
}

StoreResult rememberPassword(platform::CredentialStore& store, const QString& userName, const QString& password,
                             bool remember)
{
    // Remembering an empty password removes the entry instead of storing an empty one.
    if (remember && !password.isEmpty())
        return store.write(passwordKey(userName), password);
    return store.remove(passwordKey(userName));
}

StoreResult rememberedPassword(platform::CredentialStore& store, const QString& userName, QString& password)
{
    password.clear();
    const StoreResult result = store.read(passwordKey(userName), password);
    // A missing entry counts as success with an empty password, so callers see only Ok,
    // Unavailable or a real failure.
    return result == StoreResult::NotFound ? StoreResult::Ok : result;
}

StoreResult saveProxyPassword(platform::CredentialStore& store, const QString& password)
{
    if (password.isEmpty())
        return store.remove(kProxyPasswordKey);
    return store.write(kProxyPasswordKey, password);
}

}  // namespace login
