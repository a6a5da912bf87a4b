#pragma once
// An update host on a free loopback port that serves the files of a folder ("/Master/..." below it),
// and at "/slow.zip" a large file that trickles out for as long as the host runs.
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <thread>

class PackageServer {
public:
    PackageServer()
    {
        server_.set_mount_point("/", files_.path().toStdString());
        server_.Get("/slow.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kSlowSize, "application/zip", [this](size_t, size_t, httplib::DataSink& sink) {
                if (stopping_)
                    return false;
                static const std::string chunk(4096, 'x');
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return sink.write(chunk.data(), chunk.size());
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // the socket listens from here on; the thread only accepts
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PackageServer()
    {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Where the file served at "/" + path lies.
    QString file(const QString& path) const { return files_.filePath(path); }

    static constexpr size_t kSlowSize = 256 * 1024 * 1024;

private:
    std::atomic<bool> stopping_{false};
    QTemporaryDir files_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};
