/*
 * Start-up steps shared by the command-line commands. One adds the --dir option, defaulting to
 * this program's own directory, and one prints an error to stderr and returns an exit code.
 * prepareProgramDirectory resets the session values, reads and applies the directory's server
 * settings and creates the local database when its config file is missing. It then upgrades the
 * database, whether or not it was just created.
 */
#include "cli/cli_context.h"

#include "session/server_settings.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace cli {

void addProgramDirectoryOption(QCommandLineParser& options)
{
    options.addOption({QStringLiteral("dir"), QStringLiteral("Program directory (default: beside this program)."),
                       QStringLiteral("path"), QCoreApplication::applicationDirPath()});
}

int fail(int code, const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
    return code;
}

bool prepareProgramDirectory(const QString& directory, session::SessionData& s, QString& error)
{
    if (!QDir(directory).exists()) {
        error = QStringLiteral("程序目录不存在：") + directory;
        return false;
    }
    // Defaults are restored first, so nothing already in s survives into the new settings.
    session::resetDefaults(s);
    // The absolute path ends in a slash, so later code can append file names to it directly.
    s.ProgramDirectory = QDir(directory).absolutePath() + QLatin1Char('/');
    const session::ServerSettings server = session::readServerSettings(s.ProgramDirectory);
    if (!server.problem.isEmpty()) {
        error = server.problem;
        return false;
    }
    session::applyServerSettings(s, server);
    if (!QFile::exists(s.configPath())) {
        if (const SchemaOutcome created = CreateDatabase(s.ProgramDirectory); !created) {
            // A failed creation removes the config file, so the next run sees it missing and tries
            // creating again.
            QFile::remove(s.configPath());
            error = created.failureText + QLatin1Char('\n') + QStringLiteral("创建数据库失败");
            return false;
        }
    }
    // as in the client, a database that cannot be upgraded is still used
    if (const SchemaOutcome upgraded = UpgradeDatabase(s.ProgramDirectory); !upgraded)
        QTextStream(stderr) << upgraded.failureText << Qt::endl;
    return true;
}

}  // namespace cli
