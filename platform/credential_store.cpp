/*
 * Keeps secrets either in a mutex-guarded in-memory map or in one process-wide store.
 * credentialStore creates the system store lazily on first use, and setCredentialStore swaps in
 * another under the same mutex.
 */
#include "platform/credential_store.h"

#include <QCoreApplication>

namespace platform {

CredentialStore::Result MemoryCredentialStore::read(const QString& key, QString& secret)
{
    std::lock_guard lock(mutex_);
    const auto it = secrets_.find(key);
    if (it == secrets_.end())
        return Result::NotFound;
    secret = it->second;
    return Result::Ok;
}

CredentialStore::Result MemoryCredentialStore::write(const QString& key, const QString& secret)
{
    std::lock_guard lock(mutex_);
    // Overwrites any earlier secret under the same key.
    secrets_[key] = secret;
    return Result::Ok;
}

CredentialStore::Result MemoryCredentialStore::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    secrets_.erase(key);
    return Result::Ok;
}

namespace {

std::mutex storeMutex;
std::unique_ptr<CredentialStore>& installedStore()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

}  // namespace

CredentialStore& credentialStore()
{
    std::lock_guard lock(storeMutex);
    std::unique_ptr<CredentialStore>& store = installedStore();
    // Created on the first call, or again after a null store was installed; the lock keeps two
    // threads from creating two stores.
    if (!store)
        store = createSystemCredentialStore(QStringLiteral("Lumaqi-园长端"));
    return *store;
}

std::unique_ptr<CredentialStore> setCredentialStore(std::unique_ptr<CredentialStore> store)
{
    std::lock_guard lock(storeMutex);
    // References handed out earlier keep pointing at the old store, which lives only as long as
    // the caller holds the returned pointer.
    std::swap(installedStore(), store);
    return store;
}

}  // namespace platform
