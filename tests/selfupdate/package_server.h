#pragma once
// An update host on a free loopback port that serves the files of a folder ("/Master/..." below it).
#include <QString>
#include <QTemporaryDir>
#include <httplib.h>
#include <thread>

class PackageServer {
public:
    PackageServer()
    {
        server_.set_mount_point("/", files_.path().toStdString());
        port_ = server_.bind_to_any_port("127.0.0.1");
        // the socket listens from here on; the thread only accepts
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PackageServer()
    {
        server_.stop();
        thread_.join();
    }
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Where the file served at "/" + path lies.
    QString file(const QString& path) const { return files_.filePath(path); }

private:
    QTemporaryDir files_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};
