#pragma once
// What the login window starts from: the Login row of the local database (proxy values,
// last account, "remember password") and the secrets of the credential store.
#include "session/session_data.h"
#include "platform/credential_store.h"

namespace login {

struct SavedSignIn {
    bool loaded = false;            // the Login row could be read
    bool storeUnavailable = false;  // no credential store: passwords are not remembered
};

// Fills the proxy values, RememberPassword and the last account (user name, its remembered
// password, its garden's name) into state.
SavedSignIn LoadSavedSignIn(session::SessionData& state, platform::CredentialStore& store);

// The proxy dialog's save: the values into state and the Login row, the password into the
// store. False when the database could not be written.
struct ProxyValues {
    int kind = 0;
    QString address;
    QString port;
    QString user;
    QString password;
};
bool SaveProxySettings(session::SessionData& state, platform::CredentialStore& store, const ProxyValues& values,
                       bool& storeUnavailable);

}  // namespace login
