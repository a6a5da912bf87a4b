#include "cli/login_command.h"

#include "cli/cli_context.h"
#include "core/login/login_job.h"
#include "core/login/saved_credentials.h"
#include "core/login/sign_in_settings.h"
#include "db/login_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace cli {
namespace {

int fail(int code, const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
    return code;
}

}  // namespace

int runLogin(const QStringList& arguments)
{
    QCommandLineParser options;
    options.addOption({QStringLiteral("dir"), QStringLiteral("Program directory (default: beside this program)."),
                       QStringLiteral("path"), QCoreApplication::applicationDirPath()});
    options.addOption({QStringLiteral("user"), QStringLiteral("Account name (default: the last account)."),
                       QStringLiteral("name")});
    options.addOption({QStringLiteral("password"), QStringLiteral("Password (default: the remembered one)."),
                       QStringLiteral("text")});
    options.addOption({QStringLiteral("remember"), QStringLiteral("Remember the password.")});
    options.addOption({QStringLiteral("forget"), QStringLiteral("Do not remember the password.")});
    if (!options.parse(arguments))
        return fail(Usage, options.errorText());
    if (!options.positionalArguments().isEmpty())
        return fail(Usage, QStringLiteral("login: unexpected argument ") + options.positionalArguments().first());
    if (options.isSet(QStringLiteral("remember")) && options.isSet(QStringLiteral("forget")))
        return fail(Usage, QStringLiteral("login: --remember and --forget exclude each other"));

    QString error;
    if (!prepareProgramDirectory(options.value(QStringLiteral("dir")), error))
        return fail(LocalFailure, error);
    app::SharedState& s = app::state();
    platform::CredentialStore& store = platform::credentialStore();
    const login::SavedSignIn saved = login::LoadSavedSignIn(s, store);
    if (!saved.loaded)
        return fail(LocalFailure, QStringLiteral("读取配置信息失败"));
    if (options.isSet(QStringLiteral("remember")))
        s.RememberPassword = 1;
    if (options.isSet(QStringLiteral("forget")))
        s.RememberPassword = 0;

    const QString user = options.isSet(QStringLiteral("user")) ? options.value(QStringLiteral("user")) : s.CurrentUser.user;
    QString password = options.value(QStringLiteral("password"));
    if (!options.isSet(QStringLiteral("password"))) {
        if (login::rememberedPassword(store, user, password) == login::StoreResult::Unavailable)
            return fail(Usage, QStringLiteral("系统密码库不可用：请用 --password 给出密码"));
    }
    if (user.isEmpty())
        return fail(Usage, QStringLiteral("用户名不允许为空"));
    if (password.isEmpty())
        return fail(Usage, QStringLiteral("密码不允许为空"));

    LoginJob job;
    job.user = user;
    job.password = password;
    s.CurrentUser.user = user;
    s.CurrentUser.psw = password;
    if (!LoadLastUpdateTime(s.ProgramDirectory, user, s.CurrentGarden.LastUpdateTime))
        return fail(LocalFailure, QStringLiteral("获取最新更新时间失败!!"));
    job.lastUpdateTime = s.CurrentGarden.LastUpdateTime;

    CSocketWebservice client;
    QString failure;
    if (!SignIn(client, job, failure, s))
        return fail(Refused, failure.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    if (login::rememberPassword(store, user, password, s.RememberPassword != 0) == login::StoreResult::Unavailable &&
        s.RememberPassword != 0)
        QTextStream(stderr) << "系统密码库不可用，密码不会被记住" << Qt::endl;

    int children = 0;
    for (const ClassInfo& c : s.ClassList)
        children += int(c.babies.size());
    QTextStream(stdout) << QStringLiteral("登录成功：%1（用户 %2），%3：%4 个班级，%5 位老师，%6 个孩子")
                               .arg(s.CurrentUser.displayName, QString::number(s.CurrentUser.userid),
                                    s.CurrentGarden.GName, QString::number(s.ClassList.size()),
                                    QString::number(s.TeacherList.size()), QString::number(children))
                        << Qt::endl;
    return Ok;
}

}  // namespace cli
