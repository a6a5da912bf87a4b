/*
 * Runs the package tests' commands as a dedicated system account when the process is root, and as
 * the current user otherwise. prepare must be called first: it fills uid_ and gid_ and, only on
 * the root path, sets switchUser_. own, ownsAll, start and run all read that state. Changing
 * owners is skipped when no switch is made, and commands are then started directly. run builds on
 * start and adds the waiting, the time limit and the exit code.
 */
#include "package_user.h"

#include <QDirIterator>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace {
const char kUserName[] = "pondmere-pkgtest";

// Fills uid and gid only when the account exists, and leaves them untouched otherwise.
bool lookUp(uid_t* uid, gid_t* gid)
{
    const passwd* entry = getpwnam(kUserName);
    if (!entry)
        return false;
    *uid = entry->pw_uid;
    *gid = entry->pw_gid;
    return true;
}
}  // namespace

bool PackageUser::prepare(QString* error)
{
    // Without root no switch is possible, so the effective ids of this process are used.
    if (geteuid() != 0) {
        uid_ = geteuid();
        gid_ = getegid();
        return true;
    }
    // Creates a missing account as a system account with its own group, no home folder and a
    // login-refusing shell.
    if (!lookUp(&uid_, &gid_)) {
        QProcess add;
        add.start(QStringLiteral("useradd"), {"--system", "--user-group", "--no-create-home", "--home-dir",
                                              "/nonexistent", "--shell", "/usr/sbin/nologin", kUserName});
        // useradd's exit code is not checked. A second lookup decides the result, so an account
        // made by another run still counts as success.
        add.waitForFinished(30000);
        // another run may have made it meanwhile
        if (!lookUp(&uid_, &gid_)) {
            *error = QStringLiteral("cannot create the user %1: %2")
                         .arg(kUserName, QString::fromLocal8Bit(add.readAllStandardError()));
            return false;
        }
    }
    switchUser_ = true;
    return true;
}

bool PackageUser::own(const QString& path) const
{
    // Without switching, files already belong to the running user, so there is nothing to change.
    if (!switchUser_)
        return true;
    // Changes the owner recursively to "uid:gid". It succeeds only when chown exits with 0.
    return QProcess::execute(QStringLiteral("chown"),
                             {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(uid_).arg(gid_), path}) == 0;
}

bool PackageUser::ownsAll(const QString& path) const
{
    // The top path is checked first. Then every entry below it, including hidden and system
    // entries, is checked, and the first mismatch returns false.
    if (QFileInfo(path).ownerId() != uid_)
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.nextFileInfo().ownerId() != uid_)
            return false;
    }
    return true;
}

void PackageUser::start(QProcess& process, const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment, const QString& workingDirectory) const
{
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    if (switchUser_) {
        // setpriv sets both real and effective user and group ids and drops supplementary groups.
        // The "--" stops setpriv from reading the program's own arguments as options.
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(uid_), QStringLiteral("--regid=%1").arg(gid_),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--")}
                          << program << arguments);
    } else {
        process.start(program, arguments);
    }
}

int PackageUser::run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                     const QString& workingDirectory, int timeoutMs, QByteArray* output) const
{
    QProcess process;
    // With output requested, stdout and stderr are merged and captured. Otherwise they pass
    // straight through to this process's channels.
    process.setProcessChannelMode(output ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    start(process, program, arguments, environment, workingDirectory);
    // A failure to start or a timeout kills the process and waits for it, so no child is left
    // running. This case returns -1. A timeoutMs of -1 waits without limit, as in Qt.
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    // A crash returns -1. A normal exit returns the process's own exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
