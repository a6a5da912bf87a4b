/*
 * Implements the search command. It validates the arguments, loads the last signed-in session and
 * passes the request to the search core, which first builds or refreshes the local index. Any note
 * about that index goes to stderr. The hits then go to stdout, either as one indented JSON
 * document or as one tab-separated line per hit, with the page text on stderr.
 */
#include "cli/search_command.h"

#include "cli/cli_context.h"
#include "cli/message_rows.h"
#include "cli/messaging_session.h"
#include "core/messaging/message_time.h"
#include "core/search/message_search.h"
#include "core/search/search_terms.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace cli {
namespace {

QString boxName(messaging::MailBox box)
{
    // Any box other than Inbox is named outbox.
    return box == messaging::MailBox::Inbox ? QStringLiteral("inbox") : QStringLiteral("outbox");
}

QString rebuildNote(search::IndexRebuild rebuilt)
{
    switch (rebuilt) {
    case search::IndexRebuild::Missing:
        return QStringLiteral("search index built");
    case search::IndexRebuild::Damaged:
        return QStringLiteral("search index was damaged and has been built again");
    case search::IndexRebuild::Outdated:
        return QStringLiteral("search index did not match config and has been built again");
    // No rebuild yields an empty note, which the caller does not print.
    case search::IndexRebuild::None:
        break;
    }
    return {};
}

}  // namespace

int runSearch(const QStringList& arguments)
{
    QCommandLineParser options;
    options.addPositionalArgument(QStringLiteral("text"), QStringLiteral("Words to find, all of them."));
    addProgramDirectoryOption(options);
    options.addOption({QStringLiteral("box"), QStringLiteral("inbox or outbox (default both)."), QStringLiteral("box")});
    options.addOption({QStringLiteral("page"), QStringLiteral("Page, 1 first (clamped)."), QStringLiteral("n"), "1"});
    options.addOption({QStringLiteral("json"), QStringLiteral("Write JSON.")});
    if (!options.parse(arguments))
        return fail(Usage, options.errorText());
    const QStringList positional = options.positionalArguments();
    // Text that splits into no words, such as only spaces, is refused like a missing or extra
    // argument.
    if (positional.size() != 1 || search::SplitWords(positional[0]).isEmpty())
        return fail(Usage, QStringLiteral("search: say what to find, as one argument (quote several words)"));
    search::SearchRequest request;
    request.text = positional[0];
    const QString box = options.value(QStringLiteral("box"));
    // Without --box the request keeps its default scope; a --box given with any value other than
    // the two names is a usage error.
    if (box == QLatin1String("inbox"))
        request.scope = search::Scope::Inbox;
    else if (box == QLatin1String("outbox"))
        request.scope = search::Scope::Outbox;
    else if (options.isSet(QStringLiteral("box")))
        return fail(Usage, QStringLiteral("search: --box is inbox or outbox"));
    bool pageOk = false;
    // The value is only checked for being a number; out-of-range pages are left to the search,
    // which the help text calls clamped.
    const int page = options.value(QStringLiteral("page")).toInt(&pageOk);
    if (!pageOk)
        return fail(Usage, QStringLiteral("search: --page takes a number"));

    QString error;
    session::SessionData s;
    if (!loadSignedInSession(options.value(QStringLiteral("dir")), s, error))
        return fail(LocalFailure, error);
    request.gardenId = s.CurrentGarden.GardenId;
    request.userId = s.CurrentUser.userid;
    search::IndexOutcome prepared;
    const search::SearchPage found = search::PrepareAndFind(s.ProgramDirectory, request, page, {}, &prepared);
    QTextStream err(stderr);
    // The note is written before found.ok is checked, so an index rebuild is reported even when
    // the search then fails.
    if (const QString note = rebuildNote(prepared.rebuilt); !note.isEmpty())
        err << note << Qt::endl;
    if (!found.ok)
        return fail(LocalFailure, QStringLiteral("search failed: ") + found.error);

    QTextStream out(stdout);
    if (options.isSet(QStringLiteral("json"))) {
        QJsonArray rows;
        for (const search::SearchHit& hit : found.rows) {
            QJsonObject row = messageRowObject(hit.row);
            row.insert(QStringLiteral("box"), boxName(hit.box));
            rows.append(row);
        }
        // Without --box the JSON names the scope "all".
        const QJsonObject doc{{"text", request.text},     {"words", QJsonArray::fromStringList(found.words)},
                              {"box", box.isEmpty() ? QStringLiteral("all") : box},
                              {"page", found.page},       {"pageCount", found.pageCount},
                              {"count", found.count},     {"pageText", found.pageText()},
                              {"rows", rows}};
        out << QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
        return Ok;
    }
    // The page text goes to stderr so that stdout carries only the rows.
    err << found.pageText() << Qt::endl;
    // Each line holds the id, box, unread 1/0, attachments 1/0, name, list time and text; name and
    // text pass through tabField so they cannot split the row.
    for (const search::SearchHit& hit : found.rows)
        out << hit.row.msgId << '\t' << boxName(hit.box) << '\t' << (hit.row.unread ? "1" : "0") << '\t'
            << (hit.row.hasAttachments() ? "1" : "0") << '\t' << tabField(hit.nameColumn()) << '\t'
            << messaging::ListTimeText(hit.row.intime) << '\t' << tabField(hit.row.text) << '\n';
    return Ok;
}

}  // namespace cli
