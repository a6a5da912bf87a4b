#include "cli/cli_context.h"

#include "session/server_settings.h"
#include "session/session_data.h"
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

bool prepareProgramDirectory(const QString& directory, QString& error)
{
    if (!QDir(directory).exists()) {
        error = QStringLiteral("程序目录不存在：") + directory;
        return false;
    }
    session::SessionData& s = session::state();
    session::resetDefaults(s);
    s.ProgramDirectory = QDir(directory).absolutePath() + QLatin1Char('/');
    const session::ServerSettings server = session::readServerSettings(s.ProgramDirectory);
    if (!server.problem.isEmpty()) {
        error = server.problem;
        return false;
    }
    session::applyServerSettings(s, server);
    if (!QFile::exists(s.configPath()) && !CreateDatabase(s.ProgramDirectory)) {
        QFile::remove(s.configPath());
        error = QStringLiteral("创建数据库失败");
        return false;
    }
    UpgradeDatabase(s.ProgramDirectory);
    return true;
}

}  // namespace cli
