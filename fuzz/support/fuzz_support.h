#pragma once
// What the fuzz targets share: how a broken property is reported, and a scratch folder.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Aborts so libFuzzer saves the input as a finding.
[[noreturn]] inline void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

// A folder for the target's files, in memory where there is a tmpfs: on disk every run would pay
// for the file system.
inline QString scratchTemplate(const char* target)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QLatin1Char('/') + QLatin1String(target) + QStringLiteral("-XXXXXX");
}

}  // namespace fuzz
