/*
 * Launches a real proxy program on a loopback port picked by freePort. start writes a
 * configuration for tinyproxy or squid into a fresh temporary folder (microsocks takes
 * command-line options instead), starts the program and probes the port until it accepts
 * connections. stop ends the program and deletes the folder with its logs, so requestLog is empty
 * afterwards. ProxyServers starts six servers, one per program with and without credentials.
 */
#include "proxy_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {
// Bounds both the process start and the wait for the port to accept connections, in milliseconds.
constexpr int kStartMs = 15000;
}

quint16 ProxyServer::freePort()
{
    QTcpServer probe;
    // The port the system picked is returned after the probe closes, so the proxy can bind it
    // next.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool ProxyServer::writeFile(const QString& name, const QByteArray& contents)
{
    QFile file(dir_->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        error_ = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    // squid drops to an unprivileged user when started as root
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

QStringList ProxyServer::tinyproxyArguments(const QString& user, const QString& password)
{
    // Listen and Allow keep the proxy to loopback; LogLevel Connect has it log each connection to
    // proxy.log, which requestLog reads.
    QByteArray conf = "Port " + QByteArray::number(port_) + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                      "LogLevel Connect\nLogFile \"" + dir_->filePath(QStringLiteral("proxy.log")).toUtf8() + "\"\n"
                      "Allow 127.0.0.1\n";
    if (!user.isEmpty())
        conf += "BasicAuth " + user.toUtf8() + ' ' + password.toUtf8() + '\n';
    if (!writeFile(QStringLiteral("tinyproxy.conf"), conf))
        return {};
    // -d keeps tinyproxy in the foreground, so the QProcess stays its parent and can stop it.
    return {QStringLiteral("tinyproxy"), QStringLiteral("-d"), QStringLiteral("-c"),
            dir_->filePath(QStringLiteral("tinyproxy.conf"))};
}

QStringList ProxyServer::squidArguments(const QString& user, const QString& password)
{
    const QByteArray dir = dir_->path().toUtf8();
    // The pid, logs and core dumps all go to the temporary folder; caching is off and shutdown is
    // immediate, so stop does not wait.
    QByteArray conf = "http_port 127.0.0.1:" + QByteArray::number(port_) + "\n"
                      "pid_filename " + dir + "/squid.pid\n"
                      "cache_log " + dir + "/cache.log\n"
                      "access_log stdio:" + dir + "/proxy.log\n"
                      "coredump_dir " + dir + "\n"
                      "cache deny all\ncache_mem 8 MB\nshutdown_lifetime 0 seconds\n"
                      // tunnels to any port, not only 443: the service runs on a test port
                      "acl CONNECT method CONNECT\nacl test_ports port 1-65535\n"
                      "http_access deny CONNECT !test_ports\n";
    if (!user.isEmpty()) {
        QProcess hash;
        // openssl passwd -1 prints an MD5-crypt hash, the form basic_ncsa_auth reads from the
        // passwd file.
        hash.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-1"), password});
        if (!hash.waitForFinished(10000) || hash.exitCode() != 0) {
            error_ = QStringLiteral("openssl passwd failed");
            return {};
        }
        if (!writeFile(QStringLiteral("passwd"), user.toUtf8() + ':' + hash.readAllStandardOutput().trimmed() + '\n'))
            return {};
        conf += "auth_param basic program /usr/lib/squid/basic_ncsa_auth " + dir + "/passwd\n"
                "auth_param basic children 2\nauth_param basic realm pondmere-test\n"
                "acl authed proxy_auth REQUIRED\nhttp_access allow authed\n";
    } else {
        conf += "acl local src 127.0.0.1/32\nhttp_access allow local\n";
    }
    // Anything not allowed above is refused, since squid applies the first matching http_access
    // line.
    conf += "http_access deny all\n";
    if (!writeFile(QStringLiteral("squid.conf"), conf))
        return {};
    return {QStringLiteral("squid"), QStringLiteral("-N"), QStringLiteral("-f"), dir_->filePath(QStringLiteral("squid.conf"))};
}

bool ProxyServer::start(Program program, const QString& user, const QString& password)
{
    stop();
    program_ = program;
    dir_ = std::make_unique<QTemporaryDir>();
    // writable for the unprivileged user squid runs as
    QFile::setPermissions(dir_->path(), QFileDevice::Permissions(0x7777));
    port_ = freePort();
    QStringList command;
    switch (program) {
    case Tinyproxy: command = tinyproxyArguments(user, password); break;
    case Squid: command = squidArguments(user, password); break;
    // microsocks needs no file: address, port and credentials go on its command line.
    case Microsocks:
        command = {QStringLiteral("microsocks"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                   QStringLiteral("-p"), QString::number(port_)};
        if (!user.isEmpty())
            command << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
        break;
    }
    // An empty command means writing the configuration failed, with error() already set.
    if (command.isEmpty())
        return false;
    process_ = std::make_unique<QProcess>();
    // Merged output lets the failure messages below quote everything the proxy printed.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(command.takeFirst(), command);
    if (!process_->waitForStarted(kStartMs)) {
        error_ = QStringLiteral("cannot start the proxy: ") + process_->errorString();
        return false;
    }
    return waitUntilListening();
}

bool ProxyServer::waitUntilListening()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartMs) {
        // A proxy that exits, for example on a bad configuration, fails at once instead of after
        // kStartMs.
        if (process_->state() != QProcess::Running) {
            error_ = QStringLiteral("the proxy ended: ") + QString::fromUtf8(process_->readAll());
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port_);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(100);
    }
    error_ = QStringLiteral("the proxy did not listen on port %1: %2").arg(port_).arg(QString::fromUtf8(process_->readAll()));
    return false;
}

void ProxyServer::stop()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
    process_.reset();
    // The folder goes after the process, since the proxy writes its logs there until it ends.
    dir_.reset();
}

QString ProxyServer::requestLog() const
{
    if (!dir_)
        return {};
    QFile log(dir_->filePath(QStringLiteral("proxy.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// tinyproxy's configuration takes only plain ASCII credentials
QString ProxyServer::userFor(int program)
{
    // The other programs get a non-ASCII user and a password with a colon and non-ASCII
    // characters.
    return program == Tinyproxy ? QStringLiteral("gardener") : QStringLiteral("园丁");
}

QString ProxyServer::passwordFor(int program)
{
    return program == Tinyproxy ? QStringLiteral("s3cret-pw") : QStringLiteral("s3cret:密码");
}

bool ProxyServers::start()
{
    for (auto program : {ProxyServer::Tinyproxy, ProxyServer::Squid, ProxyServer::Microsocks}) {
        for (bool auth : {false, true}) {
            // Each server is kept only once it starts; after a failure the ones started so far
            // stay in servers_ until stop or destruction.
            auto server = std::make_unique<ProxyServer>();
            const bool started = auth ? server->start(program, ProxyServer::userFor(program), ProxyServer::passwordFor(program))
                                      : server->start(program);
            if (!started) {
                error_ = server->error();
                return false;
            }
            // Keyed by program and auth flag for at(), which throws std::out_of_range for a pair
            // that was not started.
            servers_[{program, auth}] = std::move(server);
        }
    }
    return true;
}
