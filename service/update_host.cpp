/*
 * Builds self-update packages on demand, just before a request is routed. mount installs a
 * pre-routing hook that calls preparePackage for each GET or HEAD and always returns Unhandled, so
 * routing continues as usual. preparePackage accepts only paths for the announced server version.
 * Under a lock it builds the zip from the release folder into the data folder, signs it when a key
 * is set and renames it into place. readSigningKey loads that key and probes it.
 */
#include "service/update_host.h"

#include "selfupdate/package_builder.h"
#include "selfupdate/package_signature.h"
#include "selfupdate/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace service {

void UpdateHost::mount(httplib::Server& server)
{
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        if (request.method == "GET" || request.method == "HEAD")
            preparePackage(QString::fromStdString(request.path));
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

bool UpdateHost::preparePackage(const QString& path)
{
    // The shape is /Master/<server>/<local>-<version>.zip with an optional .sig, and the last '-'
    // splits local from version. For example, /Master/2.1/1.0-2.1.zip gives server 2.1, local 1.0
    // and version 2.1.
    static const QRegularExpression pattern(QStringLiteral("^/Master/([^/]+)/([^/]+)-([^/-]+)\\.zip(\\.sig)?$"));
    const QRegularExpressionMatch match = pattern.match(path);
    if (!match.hasMatch() || releaseDir_.isEmpty())
        return false;
    const QString server = match.captured(1);
    const QString local = match.captured(2);
    // versions become file and folder names: only the announced one, and plain ones
    if (server != serverVersion_ || match.captured(3) != server || !selfupdate::isUsableInFileName(local) ||
        !selfupdate::isUsableInFileName(server) || local.startsWith(u'.') || !QFileInfo(releaseDir_).isDir())
        return false;

    // The lock serialises builds. When two requests ask for the same package, the second finds the
    // finished zip and returns at once.
    std::lock_guard lock(mutex_);
    const QString folder = QDir(dataDir_).filePath(QStringLiteral("Master/") + server);
    const QString name = selfupdate::packageFolderName(local, server);
    const QString package = QDir(folder).filePath(name + QStringLiteral(".zip"));
    if (QFileInfo::exists(package))
        return true;
    QDir().mkpath(folder);
    // built aside and renamed, so a download never sees half a package
    const QString partial = package + QStringLiteral(".part");
    if (!selfupdate::buildPackage(releaseDir_, name, partial))
        return false;
    // When signing fails no package is renamed into place, so a later request builds it again.
    if (!signingKey_.isEmpty() && !selfupdate::signPackageFile(partial, signingKey_))
        return false;
    // The signature is renamed before the zip, so by the time the zip exists under its final name,
    // its .sig has already been moved.
    if (!signingKey_.isEmpty())
        QFile::rename(partial + selfupdate::kSignatureSuffix, package + selfupdate::kSignatureSuffix);
    return QFile::rename(partial, package);
}

QString readSigningKey(const QString& file, QString* error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the signing key %1").arg(file);
        return {};
    }
    const QString key = QString::fromLatin1(in.readAll()).trimmed();
    // Signing a probe text checks that the file holds a usable key; an empty signature means it
    // does not.
    if (selfupdate::signBytes(QByteArrayLiteral("probe"), key).isEmpty()) {
        *error = QStringLiteral("%1 holds no hex Ed25519 private key").arg(file);
        return {};
    }
    return key;
}

}  // namespace service
