/*
 * Implements the stats command. It checks the options and dates before touching the session, then
 * loads the last signed-in account. It fetches the usage records of that account's garden and
 * classes from the service and builds the statistics page's table for the whole garden or one
 * class. The table is written as a spreadsheet, as a CSV file, or as CSV bytes on stdout.
 */
#include "cli/stats_command.h"

#include "cli/cli_context.h"
#include "cli/messaging_session.h"
#include "core/login/service_endpoint.h"
#include "core/stats/usage_export.h"
#include "core/stats/usage_fetch.h"
#include "core/stats/usage_snapshot.h"

#include <QCommandLineParser>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace cli {
namespace {

// The list entry of the class named by its name or ClassId: -1 for the garden, -2 unknown.
int classIndexOf(const QList<ClassInfo>& classes, const QString& which)
{
    if (which.isEmpty())
        return -1;
    // Classes are tried in list order. A class whose name, or whose ClassId as text, equals which
    // wins, so a class named "3" earlier in the list beats a later one whose id is 3.
    for (int i = 0; i < classes.size(); ++i)
        if (classes[i].ClassName == which || QString::number(classes[i].ClassId) == which)
            return i;
    return -2;
}

std::optional<QDate> dateOption(const QCommandLineParser& options, const QString& name, const QDate& fallback)
{
    // An unset option falls back. A set one that is not a valid ISO day, such as a day past the
    // end of its month, yields nullopt.
    if (!options.isSet(name))
        return fallback;
    const QDate date = QDate::fromString(options.value(name), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

int runStats(const QStringList& arguments)
{
    QCommandLineParser options;
    addProgramDirectoryOption(options);
    options.addOption({QStringLiteral("class"), QStringLiteral("A class (name or id) instead of the whole garden."),
                       QStringLiteral("class")});
    options.addOption({QStringLiteral("from"), QStringLiteral("First day, YYYY-MM-DD (default: 30 days ago)."),
                       QStringLiteral("date")});
    options.addOption({QStringLiteral("to"), QStringLiteral("Last day, YYYY-MM-DD (default: today)."),
                       QStringLiteral("date")});
    options.addOption({QStringLiteral("teachers"), QStringLiteral("The teachers' view instead of the parents'.")});
    options.addOption({QStringLiteral("xls"), QStringLiteral("Save the table as a spreadsheet."), QStringLiteral("file")});
    options.addOption({QStringLiteral("csv"), QStringLiteral("Save the table as CSV (default: standard output)."),
                       QStringLiteral("file")});
    if (!options.parse(arguments))
        return fail(Usage, options.errorText());
    if (!options.positionalArguments().isEmpty())
        return fail(Usage, QStringLiteral("stats: unexpected argument ") + options.positionalArguments().first());
    if (options.isSet(QStringLiteral("xls")) && options.isSet(QStringLiteral("csv")))
        return fail(Usage, QStringLiteral("stats: --xls and --csv exclude each other"));
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<QDate> from = dateOption(options, QStringLiteral("from"), stats::DefaultFirstDay(now));
    const std::optional<QDate> to = dateOption(options, QStringLiteral("to"), now.date());
    // Both dates are checked before the session is loaded, so bad input never reads config.
    if (!from || !to)
        return fail(Usage, QStringLiteral("stats: dates are written YYYY-MM-DD"));
    // Equal days are allowed, giving a range of a single day.
    if (*from > *to)
        return fail(Usage, QStringLiteral("stats: --from is after --to"));

    QString error;
    session::SessionData s;
    if (!loadSignedInSession(options.value(QStringLiteral("dir")), s, error))
        return fail(LocalFailure, error);
    const int classIndex = classIndexOf(s.ClassList, options.value(QStringLiteral("class")));
    if (classIndex == -2)
        return fail(Usage, QStringLiteral("stats: no class ") + options.value(QStringLiteral("class")));

    const stats::StatusSink status = stderrStatus();
    CSocketWebservice client;
    const stats::UsageRequest request{login::endpointOf(s), s.CurrentGarden.GardenId, stats::UsageRangeOf(*from, *to)};
    UsageRecord garden;
    // garden and s.ClassList are passed as the target of the fetch, and TakeUsageSnapshot reads
    // them afterwards.
    const stats::UsageTarget target{garden, s.ClassList};
    // Any outcome other than Fetched counts as a refusal, reported with the client's last error.
    if (stats::FetchUsage(client, request, target, status) != stats::UsageFetchOutcome::Fetched)
        return fail(Refused, client.GetWebServiceLastError());

    const stats::UsageView view =
        options.isSet(QStringLiteral("teachers")) ? stats::UsageView::Teachers : stats::UsageView::Parents;
    const stats::TextTable table =
        stats::TextsOf(stats::TakeUsageSnapshot(garden, s.ClassList, classIndex, view, stats::UsageMeasure::Logins).table);
    if (options.isSet(QStringLiteral("xls"))) {
        if (!stats::SaveSpreadsheet(options.value(QStringLiteral("xls")), table))
            return fail(LocalFailure, QStringLiteral("保存失败"));
        return Ok;
    }
    const QByteArray csv = stats::CsvOf(table);
    if (!options.isSet(QStringLiteral("csv"))) {
        // Written as raw bytes with fwrite rather than through QTextStream, so the CSV's encoding
        // is left unchanged.
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        return Ok;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file untouched.
    QSaveFile file(options.value(QStringLiteral("csv")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv) != csv.size() || !file.commit())
        return fail(LocalFailure, QStringLiteral("保存失败"));
    return Ok;
}

}  // namespace cli
