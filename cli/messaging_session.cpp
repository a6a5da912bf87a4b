/*
 * Rebuilds the signed-in session without contacting the service. The saved sign-in settings name
 * the last account, and the local config database supplies its name, garden, teachers, classes and
 * each class's children. The helpers below turn that session into fetch settings and a status sink
 * for the messaging commands.
 */
#include "cli/messaging_session.h"

#include "cli/cli_context.h"
#include "core/login/sign_in_settings.h"
#include "db/db_connection.h"
#include "db/garden_store.h"
#include "db/schema.h"
#include "net/error_log.h"

#include <QTextStream>

namespace cli {

bool loadSignedInSession(const QString& directory, session::SessionData& s, QString& error)
{
    if (!prepareProgramDirectory(directory, s, error))
        return false;
    // the proxy values and the last account, as the login window reads them
    if (!login::LoadSavedSignIn(s, platform::credentialStore()).loaded) {
        error = QStringLiteral("读取配置信息失败");
        return false;
    }
    // A user id of zero or less means the saved settings name no account yet.
    if (s.CurrentUser.userid <= 0) {
        error = QStringLiteral("还没有登录过：请先运行 pondmere-cli login");
        return false;
    }
    try {
        CDbConnection connection;
        connection.open(ConfigPath(s.ProgramDirectory));
        CDbQuery user = connection.runQuery(QStringLiteral("select user, GardenId from UserInfo where userid=?"),
                                            {s.CurrentUser.userid});
        if (user.atEnd()) {
            error = QStringLiteral("找不到上次登录的账号：请先运行 pondmere-cli login");
            return false;
        }
        s.CurrentUser.user = user.textColumn(QStringLiteral("user"));
        s.CurrentUser.GardenId = user.intColumn(QStringLiteral("GardenId"));
        // The user query is finished before the garden loads run further queries on the same
        // connection.
        user.finalize();
        const QString log = s.ProgramDirectory;
        // The loads are chained with &&, so the first one that fails stops the rest; the loop
        // below likewise skips every remaining class once ok is false.
        bool ok = LoadGarden(connection, log, s.CurrentUser.GardenId, s.CurrentGarden) &&
                  LoadTeachers(connection, log, s.CurrentUser.GardenId, s.TeacherList) &&
                  LoadClasses(connection, log, s.CurrentUser.GardenId, s.ClassList);
        for (ClassInfo& c : s.ClassList)
            ok = ok && LoadBabies(connection, log, c.ClassId, c.babies);
        if (!ok) {
            error = QStringLiteral("读取幼儿园信息失败");
            return false;
        }
        s.CurrentGarden.GardenId = s.CurrentUser.GardenId;
    } catch (const CDbException& e) {
        error = e.errorMessage();
        WriteErrorLog(s.ProgramDirectory, error);
        return false;
    }
    return true;
}

messaging::FetchSettings fetchSettings(const session::SessionData& s)
{
    return {s.ProgramDirectory,
            {s.ServiceUrl, s.UseProxy, s.ProxyAdd, s.ProxyPort, s.ProxyUser, s.ProxyPassword},
            s.CurrentUser.userid,
            s.CurrentGarden.GardenId};
}

messaging::StatusSink stderrStatus()
{
    // The integer the sink is given is ignored here.
    return [](const QString& text, int) { QTextStream(stderr) << text << Qt::endl; };
}

}  // namespace cli
