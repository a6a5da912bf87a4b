// What the benchmarks that run the real programs share: a display, an installed client, medians
// and the key=value reports the programs' test hooks write.
#pragma once

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace bench {

double median(std::vector<double> values);

using KeyValues = QHash<QString, QString>;
// "key=value" lines of a file; later keys win.
KeyValues readKeyValues(const QString& path);

// The display the programs show their windows on: the caller's, or a private Xvfb.
class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    bool ready() const { return !name_.isEmpty(); }
    QProcessEnvironment environment(QProcessEnvironment env) const;

private:
    QString name_;
    std::unique_ptr<QProcess> xvfb_;
};

// A fresh program directory laid out as an installation: the client, the skin library, the
// pictures and the font, copied from the build.
class InstalledClient {
public:
    InstalledClient();
    bool ready() const { return ready_; }
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    // Not named Pondmere: a client refuses to start while another copy runs, and on a shared
    // machine other programs named so may come and go.
    QString program() const { return path() + QStringLiteral("bench-client"); }
    // Message boxes are recorded, not shown; the web engine runs without its sandbox; a private
    // runtime folder.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
    bool ready_ = false;
};

// Where the build put the programs.
QString builtProgramsDir();

// Whether "unshare --pid --fork --mount-proc" runs here (it needs the right to make namespaces):
// a program started so sees only its own processes.
bool privateProcessesAvailable();

// Peak resident memory of a process that has ended is not readable: this samples the VmHWM of a
// started process and its descendants until it ends, giving the largest in KiB.
qint64 sampledPeakKiB(QProcess& process, int timeoutMs);

}  // namespace bench
