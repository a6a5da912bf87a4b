// The demo service: a local stand-in for the web service, file host, web host and update host.
#include "db/db_exception.h"
#include "service/control_channel.h"
#include "service/fault_injection.h"
#include "service/fault_option.h"
#include "service/file_host.h"
#include "service/methods/master_methods.h"
#include "service/pages/web_pages.h"
#include "service/sample_options.h"
#include "service/soap_front_end.h"
#include "service/test_methods.h"
#include "service/update_host.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <httplib.h>
#include <iostream>
#include <memory>
#include <mutex>

namespace {

// Opens the data folder's state, filling it with the sample garden when asked and still empty.
std::unique_ptr<service::ServiceStore> openState(const QString& dataDir, const std::optional<service::SampleSize>& sample)
{
    // The folder is created first so that the store can create service.db inside a fresh data
    // directory.
    QDir().mkpath(dataDir);
    auto store = std::make_unique<service::ServiceStore>(QDir(dataDir).filePath(QStringLiteral("service.db")));
    if (sample) {
        service::ServiceStore::Session session = store->session();
        // Sample data is generated only when the garden table has no rows, so a restart with
        // --sample keeps earlier data. A database exception here reaches the catch in main.
        if (session->runQuery(QStringLiteral("SELECT count(*) AS n FROM garden")).intColumn(QStringLiteral("n")) == 0)
            service::generateSample(session.db(), *sample, QDir(dataDir).filePath(QStringLiteral("Attachments")),
                                    QDateTime::currentDateTime());
    }
    return store;
}

// Plain HTTP, or HTTPS with the PEM certificate and key given.
std::unique_ptr<httplib::Server> makeServer(const QCommandLineParser& options)
{
    const QString cert = options.value(QStringLiteral("tls-cert"));
    const QString key = options.value(QStringLiteral("tls-key"));
    // Giving only one of the two is an error; it does not fall back to plain HTTP.
    if (cert.isEmpty() != key.isEmpty()) {
        std::cerr << "--tls-cert and --tls-key go together\n";
        return nullptr;
    }
    if (cert.isEmpty())
        return std::make_unique<httplib::Server>();
    // SSLServer derives from Server, so both kinds are returned through the same pointer and set
    // up the same way afterwards.
    auto server = std::make_unique<httplib::SSLServer>(QFile::encodeName(cert).constData(),
                                                       QFile::encodeName(key).constData());
    // is_valid is false when the certificate or the key could not be loaded.
    if (!server->is_valid()) {
        std::cerr << "cannot use the certificate " << cert.toStdString() << " with the key " << key.toStdString()
                  << '\n';
        return nullptr;
    }
    return server;
}

// One line per request the service answered: method, path, status.
void logRequests(httplib::Server& server, const QString& path)
{
    // The file and the mutex are shared pointers so that the logger, which outlives this function,
    // keeps them. The mutex keeps lines from concurrent request threads from interleaving.
    auto log = std::make_shared<QFile>(path);
    if (!log->open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::cerr << "cannot write the request log " << path.toStdString() << '\n';
        return;
    }
    auto lock = std::make_shared<std::mutex>();
    server.set_logger([log, lock](const httplib::Request& request, const httplib::Response& response) {
        const std::string line = request.method + ' ' + request.path + ' ' + std::to_string(response.status) + '\n';
        std::lock_guard guard(*lock);
        log->write(line.data(), qint64(line.size()));
        // Flushing each line lets a test read the log while the service is still running.
        log->flush();
    });
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pondmere-service"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Demo web service for the principal's client."));
    options.addHelpOption();
    options.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
                       QStringLiteral("port"), QStringLiteral("80")});
    options.addOption({QStringLiteral("host"), QStringLiteral("Address to listen on."), QStringLiteral("address"),
                       QStringLiteral("127.0.0.1")});
    options.addOption({QStringLiteral("data"), QStringLiteral("Folder of the service's files."),
                       QStringLiteral("dir"), QStringLiteral(".")});
    options.addOption({QStringLiteral("server-version"), QStringLiteral("Version announced at sign-in."),
                       QStringLiteral("version"), QStringLiteral(PONDMERE_VERSION)});
    options.addOption({QStringLiteral("release"),
                       QStringLiteral("Folder of the announced version's files, published as update packages "
                                      "(default: <data>/release)."),
                       QStringLiteral("dir")});
    options.addOption({QStringLiteral("signing-key"),
                       QStringLiteral("File holding the hex Ed25519 private key that signs update packages."),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("public-host"),
                       QStringLiteral("host:port the clients reach this service at, for the file and web host "
                                      "addresses it hands out (default: where it listens)."),
                       QStringLiteral("host:port")});
    options.addOption({QStringLiteral("fault"),
                       QStringLiteral("Play a fault for every request to a method (or download, upload): "
                                      "key:mode[:delayMs], mode one of delay, reset, cut, http500, badxml, notsoap, "
                                      "notutf8, fault, fault200, huge, chunked. Repeatable."),
                       QStringLiteral("key:mode[:ms]")});
    options.addOption({QStringLiteral("tls-cert"),
                       QStringLiteral("PEM certificate (chain) to serve HTTPS with; needs --tls-key."),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("tls-key"), QStringLiteral("PEM private key of --tls-cert."),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("request-log"),
                       QStringLiteral("Append one line per answered request (method, path, status) to this file."),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("service-namespace"),
                       QStringLiteral("Namespace of the web methods (default: http://tempuri.org/)."),
                       QStringLiteral("uri"), QStringLiteral("http://tempuri.org/")});
    options.addOption({QStringLiteral("control"),
                       QStringLiteral("Read test commands (faults, quit) from standard input.")});
    service::addSampleOptions(options);
    options.process(app);

    bool portOk = false;
    // The default of 80 applies when --port is absent; 0 is passed on to bind_to_any_port below.
    const int port = options.value(QStringLiteral("port")).toInt(&portOk);
    if (!portOk || port < 0 || port > 65535) {
        std::cerr << "invalid --port\n";
        // Bad options end with exit code 2. Failures to open the state or to listen end with 1.
        return 2;
    }
    std::optional<service::SampleSize> sample;
    if (options.isSet(QStringLiteral("sample"))) {
        QString error;
        // The sample size is read only when --sample is given. An invalid size stops start-up; it
        // does not run without a sample.
        sample = service::sampleSizeFrom(options, &error);
        if (!sample) {
            std::cerr << error.toStdString() << '\n';
            return 2;
        }
    }
    const QString host = options.value(QStringLiteral("host"));
    // The data folder is made absolute so that later paths do not depend on the working directory.
    const QString dataDir = QDir(options.value(QStringLiteral("data"))).absolutePath();

    std::unique_ptr<service::ServiceStore> store;
    try {
        store = openState(dataDir, sample);
    } catch (const CDbException& e) {
        std::cerr << "cannot open the service state in " << dataDir.toStdString() << ": "
                  << e.errorMessage().toStdString() << '\n';
        return 1;
    }
    QString signingKey;
    if (options.isSet(QStringLiteral("signing-key"))) {
        QString error;
        signingKey = service::readSigningKey(options.value(QStringLiteral("signing-key")), &error);
        // An empty key means reading failed, and error holds the reason.
        if (signingKey.isEmpty()) {
            std::cerr << error.toStdString() << '\n';
            return 2;
        }
    }
    const QString releaseDir = options.isSet(QStringLiteral("release"))
                                   ? QDir(options.value(QStringLiteral("release"))).absolutePath()
                                   : QDir(dataDir).filePath(QStringLiteral("release"));
    // The public host stays empty here and is filled in after binding, when the real port is
    // known.
    service::ServiceContext context{*store, options.value(QStringLiteral("server-version")), {}};

    service::FaultInjector faults;
    // Command-line faults are set before any route exists, so the first request already sees them.
    if (QString error; !service::applyFaultOptions(options.values(QStringLiteral("fault")), faults, &error)) {
        std::cerr << error.toStdString() << '\n';
        return 2;
    }
    const std::unique_ptr<httplib::Server> listener = makeServer(options);
    if (!listener)
        return 2;
    httplib::Server& server = *listener;
    // The limit leaves a megabyte beyond the largest upload for the multipart framing, so a
    // slightly oversize file still reaches FileHost and gets its 413 answer.
    server.set_payload_max_length(service::FileHost::kMaxUpload + 1024 * 1024);
    if (options.isSet(QStringLiteral("request-log")))
        logRequests(server, options.value(QStringLiteral("request-log")));

    // The methods registered below and the file host all share this injector, keyed by method name
    // or by download and upload.
    service::SoapFrontEnd soap(faults, options.value(QStringLiteral("service-namespace")));
    service::addTestMethods(soap, service::kMasterServicePath);
    // The handlers keep a reference to context, so they see publicHost once it is set after
    // binding.
    service::addLoginMethod(soap, context);
    service::addAccountMethods(soap, context);
    service::addMessageListMethod(soap, context);
    service::addSendMessageMethod(soap, context);
    service::addStatisticsMethods(soap, context);
    soap.mount(server);

    // Packages come from releaseDir and announce the server version. Without --signing-key the key
    // passed here is empty.
    service::UpdateHost updates(dataDir, releaseDir, context.serverVersion, signingKey);
    updates.mount(server);
    service::FileHost files(faults, dataDir);
    // Each prefix serves the folder of the same name in the data directory. Uploads land in
    // Attachments and are served again under /Attachments/.
    files.serveFolder(server, QStringLiteral("/Attachments/"), QStringLiteral("Attachments"));
    files.serveFolder(server, QStringLiteral("/Master/"), QStringLiteral("Master"));
    files.acceptUploads(server, QStringLiteral("/LB_UpAttachment.aspx"));
    service::addNoticePage(server, context);
    service::addUsageDetailPage(server, context);
    service::addMessageHistoryPage(server, context);

    int bound = port;
    // bind_to_any_port returns the chosen port or -1, and a failed bind_to_port is mapped to -1,
    // so both failures reach the check below.
    if (port == 0)
        bound = server.bind_to_any_port(host.toStdString());
    else if (!server.bind_to_port(host.toStdString(), port))
        bound = -1;
    if (bound <= 0) {
        std::cerr << "cannot listen on " << host.toStdString() << ':' << port << '\n';
        return 1;
    }
    context.publicHost = options.isSet(QStringLiteral("public-host")) ? options.value(QStringLiteral("public-host"))
                                                                      : QStringLiteral("%1:%2").arg(host).arg(bound);
    // endl flushes the line, so a parent process can read the chosen port before it sends
    // requests.
    std::cout << "listening on " << host.toStdString() << ':' << bound << std::endl;
    if (options.isSet(QStringLiteral("control")))
        service::startControlChannel(faults, [&server] { server.stop(); });
    // listen_after_bind blocks until the server stops. The exit code is 0 when it returns true and
    // 1 otherwise.
    return server.listen_after_bind() ? 0 : 1;
}
