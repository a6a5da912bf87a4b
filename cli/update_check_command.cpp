/*
 * Implements the update-check command. It reads the installed version, and if an unpacked update
 * is already waiting it reports that without signing in. Otherwise it signs in to learn the
 * server's version, and when a newer package can be named it downloads, checks and unpacks it.
 * Each path fills one Report, which finish writes as text or JSON along with an exit code. With
 * --apply, the command ends by starting the updater.
 */
#include "cli/update_check_command.h"

#include "session/main_ini.h"
#include "session/session_data.h"
#include "cli/cli_context.h"
#include "cli/sign_in.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/self_update.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace cli {
namespace {

using selfupdate::DownloadEvent;
using selfupdate::UpdateKind;

// What one run found and did; written as lines or as JSON.
struct Report {
    QString installed;
    QString server;
    // kind comes from comparing the installed and server versions, whether or not an update is
    // then fetched.
    QString kind = QStringLiteral("none");  // none, minor, major
    QString result;  // upToDate, waiting, unpacked, handedOver, notFound, downloadFailed, paused, refused
    QString folder;  // where the unpacked files lie
    QString message;
};

QString kindName(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Minor:
        return QStringLiteral("minor");
    case UpdateKind::Major:
        return QStringLiteral("major");
    default:
        return QStringLiteral("none");
    }
}

int finish(const Report& report, bool json, int code)
{
    // For a failing code the message is also passed to fail; the code given is still what finish
    // returns.
    if (code != Ok)
        fail(code, report.message);
    QTextStream out(stdout);
    if (json) {
        QJsonObject doc{{"installedVersion", report.installed}, {"serverVersion", report.server},
                        {"update", report.kind}, {"result", report.result}, {"message", report.message}};
        if (!report.folder.isEmpty())
            doc.insert(QStringLiteral("updateFolder"), report.folder);
        out << QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
        return code;
    }
    out << QStringLiteral("当前版本：") << report.installed << Qt::endl;
    // For a waiting update, the version shown is the one read from the saved login values.
    out << (report.result == QLatin1String("waiting") ? QStringLiteral("待安装版本：") : QStringLiteral("服务器版本："))
        << report.server;
    if (report.kind == QLatin1String("minor"))
        out << QStringLiteral("（小版本更新）");
    else if (report.kind == QLatin1String("major"))
        out << QStringLiteral("（大版本更新）");
    out << Qt::endl;
    // In text mode the message is printed here only on success; a failure's message already went
    // through fail above.
    if (code == Ok)
        out << report.message << Qt::endl;
    return code;
}

// Downloads as the client does with its update window open, on this thread; progress goes to
// stderr. Returns the outcome of the download's end.
selfupdate::DownloadOutcome download(selfupdate::SelfUpdate& update, QString& transferError)
{
    // Starts at -1 so that the first percentage is always shown; repeats of the same percentage
    // are dropped.
    int shownPercent = -1;
    selfupdate::DownloadReport report;
    report.starting = [&update] { QTextStream(stderr) << update.starting(true).statusText << Qt::endl; };
    report.progress = [&](int percent, int kbPerSecond) {
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        QTextStream(stderr) << update.progress(percent, kbPerSecond, true).statusText << Qt::endl;
    };
    // The integer result of runDownload is turned into the outcome by update.finished.
    const int result = selfupdate::runDownload(update.downloadRequest(), report, nullptr, &transferError);
    return update.finished(result, true);
}

// Starts the updater as the client does and ends the report.
int handOver(const selfupdate::SelfUpdate& update, Report& report, bool json)
{
    // On failure the report keeps its result and gets a new message. On success the note is
    // appended to the message already there.
    if (!update.handOver()) {
        report.message = QStringLiteral("启动更新程序失败");
        return finish(report, json, LocalFailure);
    }
    report.result = QStringLiteral("handedOver");
    report.message += QStringLiteral("，已启动更新程序");
    return finish(report, json, Ok);
}

// Downloads, checks and unpacks; the report says what came of it. True when unpacked.
bool downloadAndUnpack(selfupdate::SelfUpdate& update, Report& report)
{
    QString transferError;
    const selfupdate::DownloadOutcome outcome = download(update, transferError);
    switch (outcome.event) {
    case DownloadEvent::Unpacked:
        // The folder is the update folder plus a name derived from both versions, written with the
        // platform's separators.
        report.folder = QDir::toNativeSeparators(update.updateFolder() + QLatin1Char('/')
                                                 + selfupdate::packageFolderName(report.installed, report.server));
        report.result = QStringLiteral("unpacked");
        report.message = QStringLiteral("更新已下载并解压到 %1").arg(report.folder);
        return true;
    case DownloadEvent::NotFound:
        report.result = QStringLiteral("notFound");
        report.message = outcome.statusText;
        return false;
    case DownloadEvent::UnpackFailed:
        report.result = QStringLiteral("refused");
        report.message = outcome.statusText + QLatin1Char(' ') + outcome.failure;
        return false;
    case DownloadEvent::Paused:
        report.result = QStringLiteral("paused");
        report.message = outcome.statusText;
        return false;
    // Every other event is reported as downloadFailed, with the transfer error text added when
    // there is one.
    default:
        report.result = QStringLiteral("downloadFailed");
        report.message = selfupdate::texts::kDownloadFailed
            + (transferError.isEmpty() ? QString() : QStringLiteral("（%1）").arg(transferError));
        return false;
    }
}

}  // namespace

int runUpdateCheck(const QStringList& arguments)
{
    QCommandLineParser options;
    addProgramDirectoryOption(options);
    addSignInOptions(options);
    options.addOption({QStringLiteral("apply"), QStringLiteral("Start the updater once an update is unpacked.")});
    options.addOption({QStringLiteral("json"), QStringLiteral("Write JSON.")});
    if (!options.parse(arguments))
        return fail(Usage, options.errorText());
    if (!options.positionalArguments().isEmpty())
        return fail(Usage, QStringLiteral("update-check: unexpected argument ") + options.positionalArguments().first());
    // Conflicting sign-in options are refused before anything is read from disk.
    if (const QString error = signInOptionsError(options); !error.isEmpty())
        return fail(Usage, QStringLiteral("update-check: ") + error);
    const bool json = options.isSet(QStringLiteral("json"));
    const bool apply = options.isSet(QStringLiteral("apply"));

    QString error;
    session::SessionData s;
    if (!prepareProgramDirectory(options.value(QStringLiteral("dir")), s, error))
        return fail(LocalFailure, error);
    Report report;
    report.installed = selfupdate::SelfUpdate::readInstalledVersion(s.ProgramDirectory);
    s.LocalVersion = report.installed;

    // the client hands over at start-up, before signing in, while an unpacked update waits
    if (session::ReadCanUpdate(s.ProgramDirectory) != 0) {
        // The version comes from the saved login values, since nothing on this path asks the
        // service.
        report.server = session::readLoginValue(s.ProgramDirectory, QStringLiteral("server_version"));
        report.kind = kindName(selfupdate::compareVersions(report.installed, report.server));
        report.result = QStringLiteral("waiting");
        report.message = QStringLiteral("已有下载好的更新等待安装");
        // With --apply, the updater is started through a fresh SelfUpdate built from the session's
        // settings and both versions.
        if (apply)
            return handOver({selfupdate::UpdateSettings::fromState(s), report.installed, report.server}, report, json);
        report.message += QStringLiteral("（--apply 启动更新程序）");
        return finish(report, json, Ok);
    }

    // A failed sign-in exits with signIn's own code and reason.
    if (const int code = signIn(options, s, error); code != Ok)
        return fail(code, error);
    report.server = s.ServerVersion;
    report.kind = kindName(selfupdate::compareVersions(report.installed, report.server));
    selfupdate::SelfUpdate update(selfupdate::UpdateSettings::fromState(s), report.installed, report.server);
    // When check() finds nothing although kind differs from none, the run is refused; equal
    // versions end as upToDate with Ok.
    if (update.check() == UpdateKind::None) {
        // versions that cannot name the package are never downloaded
        const bool unusable = report.kind != QLatin1String("none");
        report.result = unusable ? QStringLiteral("refused") : QStringLiteral("upToDate");
        report.message = unusable ? QStringLiteral("版本号不能用作更新文件名，不下载") : QStringLiteral("已是最新版本");
        return finish(report, json, unusable ? Refused : Ok);
    }
    // A download that does not end unpacked exits with Refused, with the result already set by
    // downloadAndUnpack.
    if (!downloadAndUnpack(update, report))
        return finish(report, json, Refused);
    if (apply)
        return handOver(update, report, json);
    // Without --apply, the unpacked files stay in place for the next start.
    report.message += QStringLiteral("，下次启动时安装");
    return finish(report, json, Ok);
}

}  // namespace cli
