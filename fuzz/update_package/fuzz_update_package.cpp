// Unpacks any input as an update package in a sandbox and checks that nothing lands outside the
// update folder. Inputs that start with "dir:" go to the entry-path rule alone.

#include "fuzz/support/fuzz_support.h"
#include "selfupdate/entry_path.h"
#include "selfupdate/package_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

using fuzz::fail;

namespace {

// Resolves the text against a root that is never created, so only the path rule runs. Any result
// that is not a File is skipped. A File must lie strictly below the root and already be in clean
// form, so an entry coming out as /sandbox/update/a/../b fails even though it would stay inside.
void checkEntryPath(const QString& dir)
{
    const QString root = QStringLiteral("/sandbox/update");
    const selfupdate::EntryPath entry = selfupdate::resolveEntryPath(dir, root);
    if (entry.kind != selfupdate::EntryPath::File)
        return;
    // Separators are made forward slashes so a path given with native separators is compared in
    // the same form as the root.
    const QString path = QDir::fromNativeSeparators(entry.path);
    // The added slash makes the root itself fail, and a sibling such as /sandbox/updateX/f fail
    // too.
    if (!path.startsWith(root + QLatin1Char('/')) || QDir::cleanPath(path) != path)
        fail("entry path leaves the update folder", dir + QStringLiteral(" -> ") + path);
}

void checkUnpack(const QByteArray& bytes)
{
    // Static, so one sandbox serves every run of the process.
    static QTemporaryDir sandbox(fuzz::scratchTemplate("fuzz_update_package"));
    const QString package = sandbox.filePath(QStringLiteral("package.zip"));
    const QString update = sandbox.filePath(QStringLiteral("update"));
    QDir updateDir(update);
    // The update folder is wiped only when a run left something in it; files left by one input
    // would otherwise count toward the next.
    if (!updateDir.exists() || !updateDir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        updateDir.removeRecursively();
        QDir().mkpath(update);
    }
    QFile out(package);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        fail("cannot write", package);
    out.close();

    selfupdate::UnpackLimits limits;
    limits.maxFileSize = 1 << 20;
    selfupdate::unpackPackage(package, update, limits);

    // Lists only the top level of the sandbox. Anything there other than the update folder and
    // names starting with package.zip counts as written outside.
    QDirIterator it(sandbox.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // SQLite may leave its journal beside the package
        if (name != QLatin1String("update") && !name.startsWith(QLatin1String("package.zip")))
            fail("written outside the update folder", name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The prefix is cut off before decoding. Every other input, the empty one included, is
    // unpacked.
    if (bytes.startsWith("dir:"))
        checkEntryPath(QString::fromUtf8(bytes.mid(4)));
    else
        checkUnpack(bytes);
    return 0;
}
