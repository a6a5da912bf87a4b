/*
 * Builds a throwaway program directory under the system temp folder. installProgram and
 * installSkin copy built files from $PONDMERE_BIN into it, and writeFile and readFile take names
 * relative to it. run starts one of its programs there with an environment that logs message boxes
 * to messages.log, which messages() reads back. SignInAsSamplePrincipal sets variables in this
 * process's environment, which environment() and so later-started programs pick up.
 */
#include "program_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

ProgramDir::ProgramDir() : dir_(QDir::tempPath() + QStringLiteral("/progdir-XXXXXX")) {}

QString ProgramDir::builtProgram(const QString& name)
{
    return qEnvironmentVariable("PONDMERE_BIN") + QLatin1Char('/') + name;
}

bool ProgramDir::installProgram(const QString& name)
{
    const QString library = QStringLiteral("libQuelm_Skin.so");
    // The shared library is copied once and then kept; failing to copy it fails the install.
    if (!QFile::exists(file(library)) && !QFile::copy(builtProgram(library), file(library)))
        return false;
    // the client's browser and chart, where the build made them
    for (const QString& module : {QStringLiteral("libPondmere_web.so"), QStringLiteral("libPondmere_charts.so")})
        if (!QFile::exists(file(module)))
            QFile::copy(builtProgram(module), file(module));
    const QString target = file(name);
    // QFile::copy does not overwrite, so the old copy is removed first to install the current
    // build.
    QFile::remove(target);
    return QFile::copy(builtProgram(name), target);
}

void ProgramDir::installSkin()
{
    const QString source = qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/skin");
    QDir().mkpath(file(QStringLiteral("skin")));
    QDirIterator it(source, QDir::Files);
    while (it.hasNext()) {
        it.next();
        // Skin files already there are left as they are, since copy will not overwrite them.
        QFile::copy(it.filePath(), file(QStringLiteral("skin/") + it.fileName()));
    }
}

bool ProgramDir::writeFile(const QString& name, const QByteArray& contents)
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(contents) == contents.size();
}

QByteArray ProgramDir::readFile(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QProcessEnvironment ProgramDir::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PONDMERE_MESSAGE_LOG"), file(QStringLiteral("messages.log")));
    // The offscreen platform lets the programs run with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

int ProgramDir::run(const QString& program, int timeoutMs, const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(file(program), args);
    // A program that fails to start also lands here and gives -1.
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList ProgramDir::messages() const
{
    // Empty lines are dropped, so a missing log gives an empty list.
    return QString::fromUtf8(readFile(QStringLiteral("messages.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void SignInAsSamplePrincipal()
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("PONDMERE_TEST_LOGIN", "submit");
    qputenv("PONDMERE_TEST_LOGIN_USER", "qinghe");
    qputenv("PONDMERE_TEST_LOGIN_PASSWORD", "qh123456");
}
