/*
 * Implements the sync command. After loading the last signed-in session, it works out which days
 * to fetch for the inbox or the outbox and calls the service. It then stores the new messages and
 * prints how many messages and receiver records were added, with the window's first and last day.
 */
#include "cli/sync_command.h"

#include "session/locks.h"
#include "cli/cli_context.h"
#include "cli/messaging_session.h"
#include "core/messaging/fetch_window.h"
#include "http/socket_webservice.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <mutex>

namespace cli {

int runSync(const QStringList& arguments)
{
    QCommandLineParser options;
    addProgramDirectoryOption(options);
    options.addOption({QStringLiteral("outbox"), QStringLiteral("Fetch the outbox's window (30 days).")});
    QTextStream err(stderr);
    if (!options.parse(arguments) || !options.positionalArguments().isEmpty()) {
        err << (options.errorText().isEmpty() ? QStringLiteral("sync: unexpected argument") : options.errorText())
            << Qt::endl;
        return Usage;
    }
    QString error;
    session::SessionData s;
    if (!loadSignedInSession(options.value(QStringLiteral("dir")), s, error)) {
        err << error << Qt::endl;
        return LocalFailure;
    }
    const messaging::MailBox box =
        options.isSet(QStringLiteral("outbox")) ? messaging::MailBox::Outbox : messaging::MailBox::Inbox;
    const messaging::StatusSink status = stderrStatus();
    messaging::showStatus(status, messaging::kFetchingText, 0);
    messaging::FetchWindow window;
    {
        // The message store lock is held only while the window is computed from the stored
        // messages, and it is released before the sync lock is taken.
        std::lock_guard storeLock(session::MessageStoreLock());
        window = messaging::ComputeFetchWindow(s.ProgramDirectory, s.CurrentGarden.GardenId, box,
                                               QDateTime::currentDateTime());
    }
    std::lock_guard sync(session::SyncLock());
    CSocketWebservice client;
    messaging::StoreResult stored;
    QString reason;
    // Only CallFailed counts as a refusal; any other outcome goes on to the result of storing.
    if (messaging::FetchMessages(client, fetchSettings(s), window, status, &stored, &reason) ==
        messaging::FetchOutcome::CallFailed) {
        err << reason << Qt::endl;
        return Refused;
    }
    // A fetch that reached the service can still fail to store its messages, which is a local
    // failure.
    if (!stored.ok) {
        err << QStringLiteral("保存消息失败") << Qt::endl;
        return LocalFailure;
    }
    QTextStream(stdout) << QStringLiteral("%1 至 %2：新增 %3 条消息，%4 条收件人记录")
                               .arg(window.start, window.end)
                               .arg(stored.messagesAdded)
                               .arg(stored.relationsAdded)
                        << Qt::endl;
    return Ok;
}

}  // namespace cli
