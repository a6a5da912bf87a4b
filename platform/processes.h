#pragma once
// The running processes and their executable paths, and forced termination.
#include <QList>
#include <QString>

namespace platform {

struct ProcessInfo {
    qint64 pid = 0;
    QString executablePath;  // empty when the process cannot be inspected
};

QList<ProcessInfo> runningProcesses();
bool terminateProcess(qint64 pid);
qint64 currentProcessId();

// How many running processes run the program of that name (case-sensitive): on Windows, whose
// executable path contains it ("Pondmere.exe"); elsewhere, whose executable file is named so.
int countProcessesNamed(const QString& name);

}  // namespace platform
