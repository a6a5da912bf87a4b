#pragma once
// Starts the demo service (pondmere-service) on a free loopback port for a test, and stops it.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class DemoService {
public:
    DemoService() = default;
    ~DemoService() { stop(); }
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    // Starts the service with its own empty data folder (or dataDir when given).
    // False with error() set when it did not come up.
    bool start(const QString& dataDir = {}, const QStringList& extraArguments = {});
    void stop();

    // Plays a fault: key is a method name, "download" or "upload"; mode as the service knows
    // it (delay, reset, cut, http500, badxml, notsoap, notutf8, fault, fault200, huge, chunked).
    // times -1: every request.
    bool setFault(const QString& key, const QString& mode, int delayMs = 0, int times = -1);
    // The method answers with this result text (instead of its own) for `times` requests.
    bool setAnswer(const QString& method, const QString& result, int times = -1);
    bool clearFaults();

    quint16 port() const { return port_; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString url(const QString& path) const { return QStringLiteral("http://") + host() + path; }
    QString dataDir() const { return dataDir_; }
    // Points the programs of a program directory at this service (its server.ini).
    bool writeServerIni(const QString& programDir) const;
    const QString& error() const { return error_; }

    // Where the service program is: in $PONDMERE_BIN, which the test runner sets.
    static QString programPath();

private:
    bool command(const QString& line);

    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QTemporaryDir> ownData_;
    QString dataDir_;
    QString error_;
    QTemporaryDir answers_;
    int answerCount_ = 0;
    quint16 port_ = 0;
};
