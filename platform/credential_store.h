#pragma once
// Secrets the program keeps between runs (the remembered sign-in password, the proxy password)
// live in the system's credential store, never in the local database.
#include <QString>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

class CredentialStore {
public:
    enum class Result { Ok, NotFound, Unavailable, Failed };

    virtual ~CredentialStore() = default;
    // Each call blocks until the store answered; any thread.
    virtual Result read(const QString& key, QString& secret) = 0;
    virtual Result write(const QString& key, const QString& secret) = 0;
    // Removing a key that is not there is Ok.
    virtual Result remove(const QString& key) = 0;
};

// Kept in memory only: for tests, and the stand-in where no system store exists.
class MemoryCredentialStore : public CredentialStore {
public:
    Result read(const QString& key, QString& secret) override;
    Result write(const QString& key, const QString& secret) override;
    Result remove(const QString& key) override;

private:
    std::mutex mutex_;
    std::map<QString, QString> secrets_;
};

// The desktop's secret service (or the platform's own keychain), entries filed under service.
std::unique_ptr<CredentialStore> createSystemCredentialStore(const QString& service);

// The process-wide store the program uses; the system store unless one was installed.
CredentialStore& credentialStore();
// Replaces the process-wide store (tests); returns the previous one.
std::unique_ptr<CredentialStore> setCredentialStore(std::unique_ptr<CredentialStore> store);

}  // namespace platform
