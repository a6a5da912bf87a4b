/*
 * Runs the login command. It parses --dir and the sign-in options and refuses positional arguments
 * or an error from signInOptionsError with exit code 2. It then prepares the program directory,
 * with exit code 3 on failure, and signs in. On success it prints one line with the user, the
 * garden and the counts of classes, teachers and children.
 */
#include "cli/login_command.h"

#include "session/session_data.h"
#include "cli/cli_context.h"
#include "cli/sign_in.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace cli {

int runLogin(const QStringList& arguments)
{
    QCommandLineParser options;
    addProgramDirectoryOption(options);
    addSignInOptions(options);
    if (!options.parse(arguments))
        return fail(Usage, options.errorText());
    if (!options.positionalArguments().isEmpty())
        return fail(Usage, QStringLiteral("login: unexpected argument ") + options.positionalArguments().first());
    if (const QString error = signInOptionsError(options); !error.isEmpty())
        return fail(Usage, QStringLiteral("login: ") + error);

    QString error;
    session::SessionData s;
    if (!prepareProgramDirectory(options.value(QStringLiteral("dir")), s, error))
        return fail(LocalFailure, error);
    // signIn chooses the exit code itself, and any code other than Ok is returned with its error
    // text.
    if (const int code = signIn(options, s, error); code != Ok)
        return fail(code, error);

    // Children are counted over the babies of each class in the session.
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
