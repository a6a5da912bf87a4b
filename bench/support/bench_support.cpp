/*
 * Shared setup for benchmarks that launch the real programs: a display that is either reused or
 * started, a temporary copy of the build laid out as an installation, medians, parsing of
 * key=value reports, and peak memory sampled from /proc. Display and InstalledClient acquire their
 * resources in their constructors, an Xvfb process and a temporary directory. They release them on
 * destruction, so both must outlive any process started with their environments. sampledPeakKiB
 * polls treePeakKiB, which walks a process's descendants through /proc.
 */
#include "bench_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace bench {

// Takes a copy so sorting leaves the caller's vector alone; {4,1,3,2} sorts to 1,2,3,4, mid is 2,
// and the result is (2+3)/2 = 2.5. An empty vector gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

KeyValues readKeyValues(const QString& path)
{
    KeyValues out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Lines with no '=' or with '=' first are skipped; only the value is trimmed, which also
        // strips a trailing '\r'.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return out;
}

QString builtProgramsDir()
{
    return QStringLiteral(BENCH_BIN_DIR);
}

Display::Display()
{
    // A display that is already set is used as it stands; no Xvfb is started and nothing is
    // checked.
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        name_ = qEnvironmentVariable("DISPLAY");
        return;
    }
    // Tries displays :140 to :199, skipping any number that has an X lock file.
    for (int n = 140; n < 200; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        auto xvfb = std::make_unique<QProcess>();
        xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xvfb->setStandardOutputFile(QProcess::nullDevice());
        xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x800x24")});
        // If Xvfb cannot be launched at all, the search stops with name_ empty, so ready() is
        // false.
        if (!xvfb->waitForStarted(5000))
            return;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        // Waits in 20 ms steps, for up to 5 s, for the server socket to appear, and stops early if
        // Xvfb exits. In that case it is killed and the next number is tried.
        for (int waited = 0; waited < 5000 && xvfb->state() == QProcess::Running; waited += 20) {
            if (QFile::exists(socket)) {
                name_ = QStringLiteral(":%1").arg(n);
                // Ownership moves to the member so the destructor stops this server.
                xvfb_ = std::move(xvfb);
                return;
            }
            QThread::msleep(20);
        }
        xvfb->kill();
        xvfb->waitForFinished();
    }
}

Display::~Display()
{
    if (xvfb_) {
        // Asks the server to terminate, and kills it only if it is still running after 3 s.
        xvfb_->terminate();
        if (!xvfb_->waitForFinished(3000))
            xvfb_->kill();
        xvfb_->waitForFinished();
    }
}

QProcessEnvironment Display::environment(QProcessEnvironment env) const
{
    env.insert(QStringLiteral("DISPLAY"), name_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// QTemporaryDir replaces the XXXXXX with unique characters, and the directory is removed with the
// object.
InstalledClient::InstalledClient() : dir_(QDir::tempPath() + QStringLiteral("/bench-client-XXXXXX"))
{
    const QString bin = builtProgramsDir() + QLatin1Char('/');
    // Only a failed copy of the main program leaves ready_ false; failed copies of the libraries
    // and asset files are ignored.
    if (!dir_.isValid() || !QFile::copy(bin + QStringLiteral("Pondmere"), program()))
        return;
    for (const QString& library :
         {QStringLiteral("libQuelm_Skin.so"), QStringLiteral("libPondmere_web.so"), QStringLiteral("libPondmere_charts.so")})
        QFile::copy(bin + library, path() + library);
    for (const QString& folder : {QStringLiteral("skin"), QStringLiteral("font")}) {
        QDir().mkpath(path() + folder);
        // Copies only the files directly inside each folder, not its subfolders.
        for (QDirIterator it(bin + folder, QDir::Files); it.hasNext();) {
            it.next();
            QFile::copy(it.filePath(), path() + folder + QLatin1Char('/') + it.fileName());
        }
    }
    ready_ = true;
}

QProcessEnvironment InstalledClient::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PONDMERE_MESSAGE_LOG"), path() + QStringLiteral("messages.log"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    QDir().mkpath(path() + QStringLiteral("runtime"));
    // Owner-only access, the permissions an XDG runtime directory is expected to have.
    QFile::setPermissions(path() + QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path() + QStringLiteral("runtime"));
    return env;
}

bool privateProcessesAvailable()
{
    // The probe runs once per process and its result is cached.
    static const bool available = [] {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"),
                                                QStringLiteral("--mount-proc"), QStringLiteral("true")});
        return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return available;
}

namespace {

qint64 peakKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The largest peak of a process and its descendants (a program run through a wrapper).
qint64 treePeakKiB(qint64 pid)
{
    qint64 peak = peakKiB(pid);
    // Lists the main thread's children, separated by spaces; the recursion returns the single
    // largest process, not a sum.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray& child : children.readAll().split(' '))
            if (!child.trimmed().isEmpty())
                peak = std::max(peak, treePeakKiB(child.trimmed().toLongLong()));
    return peak;
}

}  // namespace

qint64 sampledPeakKiB(QProcess& process, int timeoutMs)
{
    qint64 peak = 0;
    process.waitForStarted();
    // waitForFinished(10) paces the polling and returns as soon as the process ends. The timeout
    // counts only these steps, so the real time spent can exceed it; the result is the highest
    // value sampled while the process was running.
    for (int waited = 0; waited < timeoutMs && process.state() == QProcess::Running; waited += 10) {
        peak = std::max(peak, treePeakKiB(process.processId()));
        process.waitForFinished(10);
    }
    return peak;
}

}  // namespace bench
