// pondmere-cli: the client's work from the command line, over the same core.
#include "cli/cli_context.h"
#include "cli/list_command.h"
#include "cli/login_command.h"
#include "cli/search_command.h"
#include "cli/send_command.h"
#include "cli/stats_command.h"
#include "cli/sync_command.h"
#include "cli/update_check_command.h"
#ifdef PONDMERE_TEST_HOOKS
#include "automation/store_pause.h"
#endif

#include <QCoreApplication>
#include <QTextStream>
#include <curl/curl.h>

namespace {

// With no command this is printed to stderr; with --help or -h, to stdout.
const char kUsage[] =
    "usage: pondmere-cli <command> [options]   |   pondmere-cli --help | --version\n"
    "commands:\n"
    "  login [--dir PATH] [--user NAME] [--password TEXT|--password-stdin] [--remember|--forget]\n"
    "        sign in and store the account, garden, classes, teachers and children\n"
    "  sync [--dir PATH] [--outbox]\n"
    "        fetch new messages of the signed-in account into the local tables\n"
    "  list inbox|outbox [--dir PATH] [--page N] [--search TEXT] [--begin DATE] [--end DATE]\n"
    "        [--sort new|att|name|text|time] [--asc] [--json]\n"
    "        one page of 25 stored messages, tab-separated or JSON\n"
    "  search TEXT [--box inbox|outbox] [--page N] [--dir PATH] [--json]\n"
    "        stored messages whose text, sender, receivers or attachment names hold every word of TEXT,\n"
    "        newest first, 25 a page, tab-separated or JSON (builds the search index on first use)\n"
    "  send --text TEXT [--child ID|NAME]... [--teacher ID|NAME]... [--sms] [--attach FILE]... [--dir PATH]\n"
    "        upload the attachments, then send to the children and the teachers\n"
    "  stats [--dir PATH] [--class NAME|ID] [--from DATE] [--to DATE] [--teachers] [--xls FILE|--csv FILE]\n"
    "        usage statistics of the garden or a class as a spreadsheet or CSV (standard output by default)\n"
    "  update-check [--dir PATH] [--user NAME] [--password TEXT|--password-stdin] [--remember|--forget] [--apply] [--json]\n"
    "        sign in, compare the announced version with main.ini's and, when it is newer, download,\n"
    "        check and unpack the update for the next start; --apply then starts the updater\n"
    "password: --password-stdin reads it from standard input; without it or --password, the remembered\n"
    "  one, else a prompt on the terminal (--password TEXT is visible to every user of the machine)\n"
    "exit codes: 0 done (also: up to date, update unpacked or waiting), 1 refused or failed (sign-in,\n"
    "  download, missing or refused package), 2 usage, 3 local files (also: the updater did not start)\n";

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // PONDMERE_VERSION comes from the build; it is printed by --version.
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDMERE_VERSION));
#ifdef PONDMERE_TEST_HOOKS
    // The test hook is attached before any command runs.
    automation::attachStorePause();
#endif
    QStringList arguments = application.arguments();
    // Only the first argument is checked for help, so "-h" after a command goes to that command's
    // parser.
    if (arguments.size() < 2 || arguments[1] == QLatin1String("--help") || arguments[1] == QLatin1String("-h")) {
        QTextStream(arguments.size() < 2 ? stderr : stdout) << kUsage;
        // No arguments at all is a usage error, exit code 2, while asking for help is exit code 0.
        return arguments.size() < 2 ? cli::Usage : cli::Ok;
    }
    if (arguments[1] == QLatin1String("--version")) {
        QTextStream(stdout) << "pondmere-cli " << QCoreApplication::applicationVersion() << '\n';
        return cli::Ok;
    }
    const QString command = arguments[1];
    // QCommandLineParser::parse takes the first element as the program name, so it must stay in
    // place.
    arguments.removeAt(1);  // the command's parser sees the program name and its options
    // libcurl is set up once here, before any command can use it, and cleaned up after the command
    // returns.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The code starts as Usage, so an unknown command exits with 2.
    int code = cli::Usage;
    if (command == QLatin1String("login"))
        code = cli::runLogin(arguments);
    else if (command == QLatin1String("sync"))
        code = cli::runSync(arguments);
    else if (command == QLatin1String("list"))
        code = cli::runList(arguments);
    else if (command == QLatin1String("search"))
        code = cli::runSearch(arguments);
    else if (command == QLatin1String("send"))
        code = cli::runSend(arguments);
    else if (command == QLatin1String("stats"))
        code = cli::runStats(arguments);
    else if (command == QLatin1String("update-check"))
        code = cli::runUpdateCheck(arguments);
    else
        QTextStream(stderr) << "unknown command: " << command << '\n' << kUsage;
    // Cleanup runs on every path after the setup, including an unknown command.
    curl_global_cleanup();
    return code;
}
