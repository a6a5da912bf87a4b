/*
 * Signs in from the command line for the commands that need the service's answer. The saved
 * settings are read first, so the last account and the saved remember choice serve as defaults.
 * The password then comes from stdin, from the option, from the credential store or from a hidden
 * terminal prompt, in that order. After the service accepts it, the password is remembered or
 * forgotten as chosen.
 */
#include "cli/sign_in.h"

#include "cli/cli_context.h"
#include "core/login/login_job.h"
#include "core/login/saved_credentials.h"
#include "core/login/sign_in_settings.h"
#include "db/login_store.h"
#include "platform/terminal.h"

#include <QTextStream>

namespace cli {

void addSignInOptions(QCommandLineParser& options)
{
    options.addOption({QStringLiteral("user"), QStringLiteral("Account name (default: the last account)."),
                       QStringLiteral("name")});
    options.addOption({QStringLiteral("password"),
                       QStringLiteral("Password (default: the remembered one, else asked for on the terminal). "
                                      "Other users of the machine can read it in the process list."),
                       QStringLiteral("text")});
    options.addOption({QStringLiteral("password-stdin"), QStringLiteral("Read the password from standard input.")});
    options.addOption({QStringLiteral("remember"), QStringLiteral("Remember the password.")});
    options.addOption({QStringLiteral("forget"), QStringLiteral("Do not remember the password.")});
}

QString signInOptionsError(const QCommandLineParser& options)
{
    // Only the conflicting pairs are errors; none of the options is required.
    if (options.isSet(QStringLiteral("remember")) && options.isSet(QStringLiteral("forget")))
        return QStringLiteral("--remember and --forget exclude each other");
    if (options.isSet(QStringLiteral("password")) && options.isSet(QStringLiteral("password-stdin")))
        return QStringLiteral("--password and --password-stdin exclude each other");
    return {};
}

int signIn(const QCommandLineParser& options, session::SessionData& s, QString& failure)
{
    const auto fail = [&failure](int code, const QString& text) {
        failure = text;
        return code;
    };
    platform::CredentialStore& store = platform::credentialStore();
    const login::SavedSignIn saved = login::LoadSavedSignIn(s, store);
    if (!saved.loaded)
        return fail(LocalFailure, QStringLiteral("读取配置信息失败"));
    // These flags override the saved remember choice; signInOptionsError keeps both from being set
    // at once.
    if (options.isSet(QStringLiteral("remember")))
        s.RememberPassword = 1;
    if (options.isSet(QStringLiteral("forget")))
        s.RememberPassword = 0;

    const QString user = options.isSet(QStringLiteral("user")) ? options.value(QStringLiteral("user")) : s.CurrentUser.user;
    QString password;
    if (options.isSet(QStringLiteral("password-stdin"))) {
        password = platform::readInputLine().value_or(QString());
    } else if (options.isSet(QStringLiteral("password"))) {
        password = options.value(QStringLiteral("password"));
        QTextStream(stderr) << "警告：--password 给出的密码在进程列表中对本机其他用户可见，请改用 --password-stdin"
                            << Qt::endl;
    } else {
        // The Unavailable result is kept only to choose the wording of the error below.
        const bool storeMissing = login::rememberedPassword(store, user, password) == login::StoreResult::Unavailable;
        if (password.isEmpty()) {
            // Without a terminal there is nobody to prompt, so a missing password is a usage error
            // that names --password-stdin.
            if (!platform::inputIsTerminal())
                return fail(Usage, storeMissing ? QStringLiteral("系统密码库不可用：请用 --password-stdin 给出密码")
                                                : QStringLiteral("没有记住的密码：请用 --password-stdin 给出密码"));
            password = platform::readHiddenLine(QStringLiteral("密码：")).value_or(QString());
        }
    }
    // Both checks run after every password source, so an empty line from stdin or from the prompt
    // also fails here.
    if (user.isEmpty())
        return fail(Usage, QStringLiteral("用户名不允许为空"));
    if (password.isEmpty())
        return fail(Usage, QStringLiteral("密码不允许为空"));

    LoginJob job;
    job.user = user;
    job.password = password;
    // The session holds the given account and password before SignIn receives it.
    s.CurrentUser.user = user;
    s.CurrentUser.psw = password;
    // The account's last update time is read from local config and sent with the sign-in.
    if (!LoadLastUpdateTime(s.ProgramDirectory, user, s.CurrentGarden.LastUpdateTime))
        return fail(LocalFailure, QStringLiteral("获取最新更新时间失败!!"));
    job.lastUpdateTime = s.CurrentGarden.LastUpdateTime;

    CSocketWebservice client;
    QString reason;
    if (!SignIn(client, job, reason, s))
        return fail(Refused, reason.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    // Called whether or not remembering is on, with the flag as its argument; the warning appears
    // only when remembering was asked for.
    if (login::rememberPassword(store, user, password, s.RememberPassword != 0) == login::StoreResult::Unavailable &&
        s.RememberPassword != 0)
        QTextStream(stderr) << "系统密码库不可用，密码不会被记住" << Qt::endl;
    return Ok;
}

}  // namespace cli
