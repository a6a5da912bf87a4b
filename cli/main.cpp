// pondmere-cli: the client's work from the command line, over the same core.
#include "cli/cli_context.h"
#include "cli/login_command.h"

#include <QCoreApplication>
#include <QTextStream>
#include <curl/curl.h>

namespace {

const char kUsage[] =
    "usage: pondmere-cli <command> [options]\n"
    "commands:\n"
    "  login [--dir PATH] [--user NAME] [--password TEXT] [--remember|--forget]\n"
    "        sign in and store the account, garden, classes, teachers and children\n"
    "exit codes: 0 done, 1 refused or failed, 2 usage, 3 local files\n";

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    if (arguments.size() < 2 || arguments[1] == QLatin1String("--help") || arguments[1] == QLatin1String("-h")) {
        QTextStream(arguments.size() < 2 ? stderr : stdout) << kUsage;
        return arguments.size() < 2 ? cli::Usage : cli::Ok;
    }
    const QString command = arguments[1];
    arguments.removeAt(1);  // the command's parser sees the program name and its options
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int code = cli::Usage;
    if (command == QLatin1String("login"))
        code = cli::runLogin(arguments);
    else
        QTextStream(stderr) << "unknown command: " << command << '\n' << kUsage;
    curl_global_cleanup();
    return code;
}
