// The system store through QtKeychain. Its jobs are asynchronous; each call here runs its job
// to the end in a local event loop, so it works on any thread that Qt knows.
#include "platform/credential_store.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {
namespace {

constexpr int kTimeoutMs = 20000;

CredentialStore::Result resultOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return CredentialStore::Result::Ok;
    case QKeychain::EntryNotFound: return CredentialStore::Result::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return CredentialStore::Result::Unavailable;
    default: return CredentialStore::Result::Failed;
    }
}

// Runs job and returns its outcome; a store that never answers counts as unavailable.
CredentialStore::Result run(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    if (!finished)
        return CredentialStore::Result::Unavailable;
    // Without a session bus or secret service the back end reports a generic error.
    if (job.error() == QKeychain::OtherError && job.errorString().contains(QLatin1String("D-Bus"), Qt::CaseInsensitive))
        return CredentialStore::Result::Unavailable;
    return resultOf(job.error());
}

class SystemCredentialStore : public CredentialStore {
public:
    explicit SystemCredentialStore(QString service) : service_(std::move(service)) {}

    Result read(const QString& key, QString& secret) override
    {
        QKeychain::ReadPasswordJob job(service_);
        job.setKey(key);
        const Result result = run(job);
        if (result == Result::Ok)
            secret = job.textData();
        return result;
    }

    Result write(const QString& key, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(service_);
        job.setKey(key);
        job.setTextData(secret);
        return run(job);
    }

    Result remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(service_);
        job.setKey(key);
        const Result result = run(job);
        return result == Result::NotFound ? Result::Ok : result;
    }

private:
    QString service_;
};

}  // namespace

std::unique_ptr<CredentialStore> createSystemCredentialStore(const QString& service)
{
    return std::make_unique<SystemCredentialStore>(service);
}

}  // namespace platform
