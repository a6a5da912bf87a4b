#pragma once
// The update host: "/Master/<S>/<L>-<S>.zip" is the package that brings an installation of
// version L to the announced version S, built on first request from the release folder (the
// files of version S) and kept in <data>/Master/<S>/. With a signing key, "<…>.zip.sig" beside it.
// The file host serves both once they exist.
#include <QString>
#include <httplib.h>
#include <mutex>

namespace service {

class UpdateHost {
public:
    UpdateHost(QString dataDir, QString releaseDir, QString serverVersion, QString signingKeyHex)
        : dataDir_(std::move(dataDir)), releaseDir_(std::move(releaseDir)), serverVersion_(std::move(serverVersion)),
          signingKey_(std::move(signingKeyHex))
    {
    }

    // Builds packages before routing reaches the file host.
    void mount(httplib::Server& server);

    // Builds the package (and signature) for this request path when it names one; false when
    // the path names none or it cannot be built.
    bool preparePackage(const QString& path);

private:
    QString dataDir_;
    QString releaseDir_;
    QString serverVersion_;
    QString signingKey_;
    std::mutex mutex_;
};

// Reads a hex Ed25519 private key from a file; empty with error set when it is none.
QString readSigningKey(const QString& file, QString* error);

}  // namespace service
