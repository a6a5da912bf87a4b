/*
 * Lists running processes with their executable paths, kills processes by id, and counts processes
 * whose executable file name matches. The Windows version uses the process API; elsewhere the list
 * comes from /proc.
 */
#include "platform/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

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
    // At most 1024 ids are read; bytes tells how many entries were filled.
    DWORD ids[1024];
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof ids, &bytes))
        return result;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        ProcessInfo info{qint64(ids[i]), {}};
        // Processes that cannot be opened, such as those of other users or the system, keep an
        // empty path.
        if (HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i])) {
            HMODULE module;
            DWORD needed;
            wchar_t name[520];
            // The first module of a process is its executable, so asking for one handle suffices.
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
    // Each numeric directory name in /proc is a process id; other entries are skipped.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // A process that has exited or that we may not inspect keeps an empty path.
        QString path = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        // a program replaced on disk while it runs (an update) is still that program
        static const QLatin1String deleted(" (deleted)");
        // Cut so that /usr/bin/app (deleted) becomes /usr/bin/app.
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        result << ProcessInfo{pid, path};
    }
    return result;
}

bool terminateProcess(qint64 pid)
{
    // The pid > 0 check matters because kill with 0 or a negative id signals whole process groups;
    // SIGKILL cannot be caught.
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

qint64 currentProcessId() { return qint64(::getpid()); }

#endif

bool isExecutableNamed(const QString& executablePath, const QString& fileName)
{
#if defined(Q_OS_WIN)
    // Both separators count on Windows. With no separator, lastIndexOf gives -1 and the whole path
    // is the name.
    const qsizetype slash =
        std::max(executablePath.lastIndexOf(QLatin1Char('/')), executablePath.lastIndexOf(QLatin1Char('\\')));
    // Windows file names compare without case, so APP.EXE matches app.exe; elsewhere the case must
    // match.
    constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
    const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
    constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif
    QStringView name = QStringView(executablePath).mid(slash + 1);
    // a program an update has replaced while it runs is still that program
    if (name.endsWith(QLatin1String(" (deleted)")))
        name.chop(10);
    // An empty file name never matches, not even a process whose path is empty.
    return !fileName.isEmpty() && name.compare(fileName, kCase) == 0;
}

int countProcessesNamed(const QString& fileName)
{
    int count = 0;
    // The current process is counted too when its executable has that name.
    for (const ProcessInfo& p : runningProcesses())
        if (isExecutableNamed(p.executablePath, fileName))
            ++count;
    return count;
}

}  // namespace platform
