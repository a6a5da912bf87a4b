#pragma once
// The account an unpacked program folder is run as. Under root that is an unprivileged system
// user made for these tests, who owns the folder as a principal would; otherwise the current user,
// who is unprivileged already.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <sys/types.h>

class PackageUser {
public:
    // Finds or creates the account; false with error set when there is none to use.
    bool prepare(QString* error);
    bool isOtherUser() const { return switchUser_; }

    // Hands a file or folder tree to the account.
    bool own(const QString& path) const;
    bool ownsAll(const QString& path) const;

    // Starts a program as the account.
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, const QString& workingDirectory) const;
    // Runs a program as the account and waits for it; -1 when it did not end in time or crashed.
    int run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            const QString& workingDirectory, int timeoutMs, QByteArray* output = nullptr) const;

private:
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
};
