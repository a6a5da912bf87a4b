#include "platform/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <psapi.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace platform {

#if defined(Q_OS_WIN)

QList<ProcessInfo> runningProcesses()
{
    QList<ProcessInfo> result;
    DWORD ids[1024];
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof ids, &bytes))
        return result;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        ProcessInfo info{qint64(ids[i]), {}};
        if (HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i])) {
            HMODULE module;
            DWORD needed;
            wchar_t name[520];
            if (EnumProcessModules(h, &module, sizeof module, &needed)
                && GetModuleFileNameExW(h, module, name, 520))
                info.executablePath = QString::fromWCharArray(name);
            CloseHandle(h);
        }
        result << info;
    }
    return result;
}

bool terminateProcess(qint64 pid)
{
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!h)
        return false;
    const bool ok = TerminateProcess(h, 0);
    CloseHandle(h);
    return ok;
}

qint64 currentProcessId() { return qint64(GetCurrentProcessId()); }

#else

QList<ProcessInfo> runningProcesses()
{
    QList<ProcessInfo> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // A process that has exited or that we may not inspect keeps an empty path.
        result << ProcessInfo{pid, QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))};
    }
    return result;
}

bool terminateProcess(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

qint64 currentProcessId() { return qint64(::getpid()); }

#endif

namespace {

bool isProgramNamed(const QString& executablePath, const QString& name)
{
#if defined(Q_OS_WIN)
    return executablePath.contains(name, Qt::CaseSensitive);
#else
    // Without an extension the name is also a folder's ("~/Apps/Pondmere/update"): only the file
    // counts, also when an update has replaced it while it runs.
    QString path = executablePath;
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path.section(QLatin1Char('/'), -1) == name;
#endif
}

}  // namespace

int countProcessesNamed(const QString& name)
{
    int count = 0;
    for (const ProcessInfo& p : runningProcesses())
        if (isProgramNamed(p.executablePath, name))
            ++count;
    return count;
}

}  // namespace platform
