#pragma once
// A private proxy server (tinyproxy, squid or microsocks) on a free loopback port, with a
// generated configuration in a temporary folder; stopped when the object goes.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

class ProxyServer {
public:
    enum Program { Tinyproxy, Squid, Microsocks };

    ProxyServer() = default;
    ~ProxyServer() { stop(); }
    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;

    // With an empty user the proxy asks for no credentials.
    bool start(Program program, const QString& user = {}, const QString& password = {});
    void stop();

    quint16 port() const { return port_; }
    const QString& error() const { return error_; }
    // What the proxy logged about the requests it handled (empty for microsocks).
    QString requestLog() const;

    static quint16 freePort();
    // The credentials the tests' proxies ask for.
    static QString userFor(int program);
    static QString passwordFor(int program);

private:
    bool writeFile(const QString& name, const QByteArray& contents);
    QStringList tinyproxyArguments(const QString& user, const QString& password);
    QStringList squidArguments(const QString& user, const QString& password);
    bool waitUntilListening();

    Program program_ = Tinyproxy;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QString error_;
};

// One proxy of each program, without and with credentials (userFor, passwordFor), started
// together; stopped when the object goes.
class ProxyServers {
public:
    bool start();
    void stop() { servers_.clear(); }
    const QString& error() const { return error_; }
    ProxyServer& at(int program, bool auth) { return *servers_.at({program, auth}); }

private:
    std::map<std::pair<int, bool>, std::unique_ptr<ProxyServer>> servers_;
    QString error_;
};
