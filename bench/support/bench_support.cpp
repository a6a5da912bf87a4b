#include "bench_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace bench {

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
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        name_ = qEnvironmentVariable("DISPLAY");
        return;
    }
    for (int n = 140; n < 200; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        auto xvfb = std::make_unique<QProcess>();
        xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xvfb->setStandardOutputFile(QProcess::nullDevice());
        xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x800x24")});
        if (!xvfb->waitForStarted(5000))
            return;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        for (int waited = 0; waited < 5000 && xvfb->state() == QProcess::Running; waited += 20) {
            if (QFile::exists(socket)) {
                name_ = QStringLiteral(":%1").arg(n);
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

InstalledClient::InstalledClient() : dir_(QDir::tempPath() + QStringLiteral("/bench-client-XXXXXX"))
{
    const QString bin = builtProgramsDir() + QLatin1Char('/');
    if (!dir_.isValid() || !QFile::copy(bin + QStringLiteral("Pondmere"), program()))
        return;
    QFile::copy(bin + QStringLiteral("libQuelm_Skin.so"), path() + QStringLiteral("libQuelm_Skin.so"));
    for (const QString folder : {QStringLiteral("skin"), QStringLiteral("font")}) {
        QDir().mkpath(path() + folder);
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
    return env;
}

qint64 sampledPeakKiB(QProcess& process, int timeoutMs)
{
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    qint64 peak = 0;
    for (int waited = 0; waited < timeoutMs && process.state() == QProcess::Running; waited += 10) {
        QFile file(status);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peak = std::max(peak, line.mid(6).trimmed().split(' ').value(0).toLongLong());
        process.waitForFinished(10);
    }
    return peak;
}

}  // namespace bench
