#pragma once
// What the in-process tests of the sign-in dialogs start from: a fresh program directory with
// its database as the session's, an in-memory credential store, and every message box recorded instead of shown.
#include "session/session.h"
#include "platform/credential_store.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class DialogFixture {
public:
    // False when the program directory or its database could not be made.
    bool setUp(const QString& serviceUrl);
    void tearDown();

    QString directory() const { return dir_ ? dir_->path() + QLatin1Char('/') : QString(); }
    // Each box shown so far as "caption\ttext".
    const QStringList& messages() const { return *messages_; }
    void clearMessages() { messages_->clear(); }
    platform::MemoryCredentialStore& store() { return *store_; }
    session::Session& session() { return *session_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<session::Session> session_;
    std::shared_ptr<QStringList> messages_ = std::make_shared<QStringList>();
    platform::MemoryCredentialStore* store_ = nullptr;
};
