// The demo service: a local stand-in for the web service, file host, web host and update host.
#include "service/control_channel.h"
#include "service/fault_injection.h"
#include "service/file_host.h"
#include "service/soap_front_end.h"
#include "service/test_methods.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <httplib.h>
#include <iostream>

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
    options.addOption({QStringLiteral("control"),
                       QStringLiteral("Read test commands (faults, quit) from standard input.")});
    options.process(app);

    bool portOk = false;
    const int port = options.value(QStringLiteral("port")).toInt(&portOk);
    if (!portOk || port < 0 || port > 65535) {
        std::cerr << "invalid --port\n";
        return 2;
    }
    const QString host = options.value(QStringLiteral("host"));
    const QString dataDir = QDir(options.value(QStringLiteral("data"))).absolutePath();

    service::FaultInjector faults;
    httplib::Server server;
    server.set_payload_max_length(service::FileHost::kMaxUpload + 1024 * 1024);

    const QString masterPath = QStringLiteral("/MasterService.asmx");
    service::SoapFrontEnd soap(faults);
    service::addTestMethods(soap, masterPath);
    soap.mount(server);

    service::FileHost files(faults, dataDir);
    files.serveFolder(server, QStringLiteral("/Attachments/"), QStringLiteral("Attachments"));
    files.serveFolder(server, QStringLiteral("/Master/"), QStringLiteral("Master"));
    files.acceptUploads(server, QStringLiteral("/LB_UpAttachment.aspx"));

    int bound = port;
    if (port == 0)
        bound = server.bind_to_any_port(host.toStdString());
    else if (!server.bind_to_port(host.toStdString(), port))
        bound = -1;
    if (bound <= 0) {
        std::cerr << "cannot listen on " << host.toStdString() << ':' << port << '\n';
        return 1;
    }
    std::cout << "listening on " << host.toStdString() << ':' << bound << std::endl;
    if (options.isSet(QStringLiteral("control")))
        service::startControlChannel(faults, [&server] { server.stop(); });
    return server.listen_after_bind() ? 0 : 1;
}
