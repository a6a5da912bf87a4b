/*
 * Reads and writes the sign-in settings shared by the login and proxy dialogs. LoadSavedSignIn
 * fills the session's proxy values, remember flag and last account from the Login row, taking
 * secrets from the credential store when it has them. SaveProxySettings writes the proxy values to
 * the database with the password column emptied, then puts the password in the store. The session
 * is changed only after both writes succeed.
 */
#include "core/login/sign_in_settings.h"

#include "core/login/saved_credentials.h"
#include "db/db_connection.h"
#include "db/login_store.h"
#include "net/error_log.h"

namespace login {

SavedSignIn LoadSavedSignIn(session::SessionData& state, platform::CredentialStore& store)
{
    SavedSignIn result;
    LoginSettings row;
    // Without a readable settings row, the session is left as it was and loaded stays false.
    if (!LoadLoginSettings(state.ProgramDirectory, row))
        return result;
    result.loaded = true;

    state.UseProxy = row.UseProxy;
    state.ProxyAdd = row.ProxyAdd;
    state.ProxyPort = row.ProxyPort;
    state.ProxyUser = row.ProxyUser;
    // a database written by an older client may still hold it; the store wins
    state.ProxyPassword = row.ProxyPassword;
    // The store is read only when a proxy is in use, and its value replaces the database value
    // only when the read returns Ok.
    if (state.UseProxy != 0) {
        QString secret;
        const StoreResult read = store.read(kProxyPasswordKey, secret);
        if (read == StoreResult::Ok)
            state.ProxyPassword = secret;
        result.storeUnavailable = read == StoreResult::Unavailable;
    }

    state.RememberPassword = row.Auto;
    state.CurrentUser.userid = row.LastLoginUserId;
    if (row.LastLoginUserId > 0) {
        UserInfo last;
        QString gardenName;
        // The result of LoadLastUser is not checked. On failure the user name, the garden name and
        // the fallback password come from whatever it left in last and gardenName.
        LoadLastUser(state.ProgramDirectory, row.LastLoginUserId, last, gardenName);
        state.CurrentUser.user = last.user;
        state.CurrentUser.psw.clear();
        state.CurrentGarden.GName = gardenName;
        if (state.RememberPassword != 0) {
            QString password;
            const StoreResult read = rememberedPassword(store, last.user, password);
            if (read == StoreResult::Unavailable)
                result.storeUnavailable = true;
            // The remembered password comes from the store first; when the store gives none, the
            // password held in the database row for that user is used.
            state.CurrentUser.psw = password.isEmpty() ? last.psw : password;
        }
    }
    return result;
}

namespace {

bool writeProxyRow(const session::SessionData& state, const ProxyValues& values)
{
    try {
        CDbConnection db;
        db.open(state.configPath());
        // the password lives in the credential store; the column is emptied
        db.runStatement(QStringLiteral("update  Login set UseProxy =? ,ProxyAdd=?,ProxyPassword=?, ProxyUser=?,ProxyPort=?"),
                        {values.kind, values.address, QString(), values.user, values.port});
        db.close();
        return true;
    } catch (const CDbException& e) {
        WriteErrorLog(state.ProgramDirectory, e.errorMessage());
        return false;
    }
}

}  // namespace

bool SaveProxySettings(session::SessionData& state, platform::CredentialStore& store, const ProxyValues& values,
                       bool& storeUnavailable)
{
    // All or nothing: the database first, then the store; the session only once both hold.
    storeUnavailable = false;
    if (!writeProxyRow(state, values))
        return false;
    const StoreResult stored = saveProxyPassword(store, values.password);
    if (stored == StoreResult::Failed) {
        // On a store failure the database row is written back from the session's current proxy
        // values, again with an empty password. The result of that write-back is not checked.
        const ProxyValues previous{state.UseProxy, state.ProxyAdd, state.ProxyPort, state.ProxyUser, QString()};
        writeProxyRow(state, previous);
        return false;
    }
    // An unavailable store still counts as success, and the caller learns of it through
    // storeUnavailable.
    storeUnavailable = stored == StoreResult::Unavailable;
    state.UseProxy = values.kind;
    state.ProxyAdd = values.address;
    state.ProxyPort = values.port;
    state.ProxyUser = values.user;
    state.ProxyPassword = values.password;
    return true;
}

}  // namespace login
