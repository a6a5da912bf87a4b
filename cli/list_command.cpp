/*
 * Runs the list command. It parses and checks the box, page, sort, date and search options and
 * fills a ListFilter; any bad argument gives exit code 2 before the session is loaded. It then
 * loads the signed-in session, adds its garden and user to the filter and loads one page from the
 * local tables. That page is written either as a single JSON object or as tab-separated rows, with
 * the page text on stderr.
 */
#include "cli/list_command.h"

#include "cli/cli_context.h"
#include "cli/message_rows.h"
#include "cli/messaging_session.h"
#include "core/messaging/message_list.h"
#include "core/messaging/message_time.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace cli {
namespace {

// A name's position here is the column number passed to SortExpression; "time", the default, is 4.
const QStringList kSortColumns = {"new", "att", "name", "text", "time"};

// A missing option leaves date as it was and counts as success, while a value that is not an ISO
// date gives an invalid date and false.
bool readDate(const QCommandLineParser& options, const QString& name, QDate& date)
{
    if (!options.isSet(name))
        return true;
    date = QDate::fromString(options.value(name), Qt::ISODate);
    return date.isValid();
}

}  // namespace

int runList(const QStringList& arguments)
{
    QCommandLineParser options;
    options.addPositionalArgument(QStringLiteral("box"), QStringLiteral("inbox or outbox"));
    addProgramDirectoryOption(options);
    options.addOption({QStringLiteral("page"), QStringLiteral("Page, 1 first (clamped)."), QStringLiteral("n"), "1"});
    options.addOption({QStringLiteral("search"), QStringLiteral("Part of the sender's (inbox) or a receiver's (outbox) name."),
                       QStringLiteral("text")});
    options.addOption({QStringLiteral("begin"), QStringLiteral("First day, yyyy-MM-dd (messages after its midnight)."),
                       QStringLiteral("date")});
    options.addOption({QStringLiteral("end"), QStringLiteral("Last day, yyyy-MM-dd (default today)."), QStringLiteral("date")});
    options.addOption({QStringLiteral("sort"), QStringLiteral("new, att, name, text or time (default)."),
                       QStringLiteral("column"), "time"});
    options.addOption({QStringLiteral("asc"), QStringLiteral("Oldest (smallest) first.")});
    options.addOption({QStringLiteral("json"), QStringLiteral("Write JSON.")});
    QTextStream err(stderr);
    const auto usage = [&](const QString& text) {
        err << text << Qt::endl;
        return int(Usage);
    };
    if (!options.parse(arguments))
        return usage(options.errorText());
    const QStringList positional = options.positionalArguments();
    if (positional.size() != 1 || (positional[0] != QLatin1String("inbox") && positional[0] != QLatin1String("outbox")))
        return usage(QStringLiteral("list: say inbox or outbox"));
    // An unknown name gives -1 and a usage error; for example, "name" gives 2.
    const int sortColumn = int(kSortColumns.indexOf(options.value(QStringLiteral("sort"))));
    if (sortColumn < 0)
        return usage(QStringLiteral("list: --sort is one of ") + kSortColumns.join(QStringLiteral(", ")));
    bool pageOk = false;
    // Only a value that is not a number is refused here; zero or a negative page goes on to
    // LoadListPage.
    const int page = options.value(QStringLiteral("page")).toInt(&pageOk);
    if (!pageOk)
        return usage(QStringLiteral("list: --page takes a number"));

    messaging::ListFilter filter;
    filter.box = positional[0] == QLatin1String("inbox") ? messaging::MailBox::Inbox : messaging::MailBox::Outbox;
    // The end date is read before the begin date, because the default begin date is derived from
    // the box and the final end date.
    filter.endDate = QDate::currentDate();
    if (!readDate(options, QStringLiteral("end"), filter.endDate))
        return usage(QStringLiteral("list: --end takes a date like 2024-05-31"));
    filter.beginDate = messaging::DefaultBeginDate(filter.box, filter.endDate);
    if (!readDate(options, QStringLiteral("begin"), filter.beginDate))
        return usage(QStringLiteral("list: --begin takes a date like 2024-05-01"));
    filter.search = options.value(QStringLiteral("search"));
    filter.sort.expression = messaging::SortExpression(filter.box, sortColumn);
    filter.sort.ascending = options.isSet(QStringLiteral("asc"));

    QString error;
    session::SessionData s;
    // The session is only loaded after every argument has been checked.
    if (!loadSignedInSession(options.value(QStringLiteral("dir")), s, error)) {
        err << error << Qt::endl;
        return LocalFailure;
    }
    filter.gardenId = s.CurrentGarden.GardenId;
    filter.userId = s.CurrentUser.userid;
    const messaging::ListPage loaded = messaging::LoadListPage(s.ProgramDirectory, filter, page);
    // Query failure is a local failure, exit code 3, with nothing on standard output.
    if (!loaded.ok) {
        err << QStringLiteral("查询数据失败") << Qt::endl;
        return LocalFailure;
    }
    QTextStream out(stdout);
    if (options.isSet(QStringLiteral("json"))) {
        QJsonArray rows;
        for (const messaging::MessageRow& row : loaded.rows)
            rows.append(messageRowObject(row));
        const QJsonObject doc{{"box", positional[0]}, {"page", loaded.page},   {"pageCount", loaded.pageCount},
                              {"count", loaded.count}, {"pageText", loaded.pageText()}, {"rows", rows}};
        out << QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
        return Ok;
    }
    // The page text goes to stderr, so standard output holds only the rows.
    err << loaded.pageText() << Qt::endl;
    // Each row is id, unread, attachments, name, time and text, with 1 or 0 for the two flags. The
    // name column depends on the box, and tabField is applied to the two free-text fields.
    for (const messaging::MessageRow& row : loaded.rows)
        out << row.msgId << '\t' << (row.unread ? "1" : "0") << '\t' << (row.hasAttachments() ? "1" : "0") << '\t'
            << tabField(row.nameColumn(filter.box)) << '\t' << messaging::ListTimeText(row.intime) << '\t'
            << tabField(row.text) << '\n';
    return Ok;
}

}  // namespace cli
