/*
 * Implements the send command. It loads the last signed-in session and turns each --child and
 * --teacher key into a recipient from that session's lists. It then validates the draft, uploads
 * the attachments one at a time and sends the message through the web service. The draft is
 * prepared a second time once the uploaded entries are in it. Bad input, local failures and
 * refusals end with different exit codes.
 */
#include "cli/send_command.h"

#include "cli/cli_context.h"
#include "cli/messaging_session.h"
#include "core/messaging/attachment_upload.h"
#include "core/messaging/attachments.h"
#include "core/messaging/message_send.h"
#include "http/socket_webservice.h"
#include "ui/skinned/message_box.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace cli {
namespace {

// A person who can be named on the command line: id and name are the keys matched against, and
// parentId becomes the second half of the recipient (the class for a child, 0 for a teacher).
struct Candidate {
    int id = 0;
    int parentId = 0;
    QString name;
};

// The one candidate whose id or name is key; error says why there is none.
bool resolve(const QList<Candidate>& candidates, const QString& key, const QString& kind,
             messaging::SendRecipient& found, QString& error)
{
    bool isNumber = false;
    // A numeric key may match by id or by name. Each candidate is added at most once, so a child
    // whose id and name both equal the key still counts as one match.
    const int id = key.toInt(&isNumber);
    QList<Candidate> matches;
    for (const Candidate& c : candidates)
        if ((isNumber && c.id == id) || c.name == key)
            matches << c;
    if (matches.size() == 1) {
        found = {matches[0].id, matches[0].parentId};
        return true;
    }
    // Two children who are both named the key produce the second error, which asks for the id
    // instead.
    error = matches.isEmpty() ? QStringLiteral("找不到%1：%2").arg(kind, key)
                              : QStringLiteral("%1“%2”不止一个，请用编号").arg(kind, key);
    return false;
}

bool resolveAll(const QList<Candidate>& candidates, const QStringList& keys, const QString& kind,
                QList<messaging::SendRecipient>& out, QString& error)
{
    // Stops at the first key that fails; the recipients resolved before it stay in out.
    for (const QString& key : keys) {
        messaging::SendRecipient r;
        if (!resolve(candidates, key, kind, r, error))
            return false;
        out << r;
    }
    return true;
}

// Uploads each file as the upload window does; the entries go into the attachment list.
bool uploadAll(const session::SessionData& s, const QStringList& files, QStringList& entries, QString& error)
{
    const ServiceEndpoint proxy{s.ServiceUrl, s.UseProxy, s.ProxyAdd, s.ProxyPort, s.ProxyUser, s.ProxyPassword};
    for (const QString& file : files) {
        // Before each new file, the count is checked against the entries already uploaded.
        error = messaging::CheckAttachmentCount(int(entries.size()));
        QString extension;
        if (error.isEmpty())
            error = messaging::CheckAttachmentFile(file, extension);
        if (!error.isEmpty())
            return false;
        const QString stored = messaging::StoredAttachmentName(extension);
        QTextStream(stderr) << messaging::kUploadPreparingText << ' ' << file << Qt::endl;
        CHttpPut put;
        PUT_INFO job;
        QString box;
        // A failed upload may come with a text, which is shown in a message box before the error
        // is returned.
        if (messaging::RunUpload(put, job, {messaging::UploadAddress(s.FileHost), file, stored, proxy}, &box) !=
            messaging::UploadSucceeded) {
            if (!box.isEmpty())
                platform::messageBox(box, messaging::kUploadCaption);
            error = QStringLiteral("上传附件失败：") + file;
            return false;
        }
        QTextStream(stderr) << messaging::kUploadDoneText << Qt::endl;
        entries << messaging::AttachmentEntry(file, stored);
    }
    return true;
}

}  // namespace

int runSend(const QStringList& arguments)
{
    QCommandLineParser options;
    addProgramDirectoryOption(options);
    options.addOption({QStringLiteral("text"), QStringLiteral("The message."), QStringLiteral("text")});
    options.addOption({QStringLiteral("child"), QStringLiteral("A child, by id or name (repeatable)."), QStringLiteral("who")});
    options.addOption({QStringLiteral("teacher"), QStringLiteral("A teacher, by id or name (repeatable)."),
                       QStringLiteral("who")});
    options.addOption({QStringLiteral("sms"), QStringLiteral("Also send as SMS (at most 120 bytes of GBK).")});
    options.addOption({QStringLiteral("attach"), QStringLiteral("A file to attach (repeatable, at most 5)."),
                       QStringLiteral("file")});
    QTextStream err(stderr);
    // An empty error text after a successful parse means a positional argument was given.
    if (!options.parse(arguments) || !options.positionalArguments().isEmpty()) {
        err << (options.errorText().isEmpty() ? QStringLiteral("send: unexpected argument") : options.errorText())
            << Qt::endl;
        return Usage;
    }
    QString error;
    session::SessionData s;
    if (!loadSignedInSession(options.value(QStringLiteral("dir")), s, error)) {
        err << error << Qt::endl;
        return LocalFailure;
    }
    QList<Candidate> children;
    // The children of every class are flattened into one list, with their class as parent.
    for (const ClassInfo& c : s.ClassList)
        for (const BabyInfo& b : c.babies)
            children << Candidate{b.BabyId, c.ClassId, b.BabyName};
    QList<Candidate> teachers;
    for (const TeacherInfo& t : s.TeacherList)
        teachers << Candidate{t.TeacherId, 0, t.Name};

    messaging::ComposeDraft draft;
    draft.gardenId = s.CurrentGarden.GardenId;
    draft.userId = s.CurrentUser.userid;
    draft.content = options.value(QStringLiteral("text"));
    draft.sms = options.isSet(QStringLiteral("sms"));
    if (!resolveAll(children, options.values(QStringLiteral("child")), QStringLiteral("孩子"), draft.children, error) ||
        !resolveAll(teachers, options.values(QStringLiteral("teacher")), QStringLiteral("老师"), draft.teachers, error)) {
        err << error << Qt::endl;
        return Usage;
    }
    // refused before anything is uploaded
    messaging::SendJob job;
    error = messaging::PrepareSend(draft, job);
    // Too many --attach files get the same usage exit as a draft that PrepareSend refuses.
    if (error.isEmpty() && options.values(QStringLiteral("attach")).size() > messaging::kMaxAttachments)
        error = messaging::kTooManyAttachmentsText;
    if (!error.isEmpty()) {
        err << error << Qt::endl;
        return Usage;
    }
    if (!uploadAll(s, options.values(QStringLiteral("attach")), draft.attachments, error)) {
        err << error << Qt::endl;
        return Refused;
    }
    // Run again because draft.attachments now holds the uploaded entries, which the first call did
    // not see; that earlier call already accepted the draft.
    messaging::PrepareSend(draft, job);
    CSocketWebservice client;
    QString box;
    // On failure the text in box is shown in a message box and the command exits with Refused.
    if (!messaging::RunSend(client, fetchSettings(s).endpoint, job, stderrStatus(), &box)) {
        platform::messageBox(box);
        return Refused;
    }
    QTextStream(stdout) << QStringLiteral("已发送：%1 个孩子，%2 位老师，%3 个附件")
                               .arg(draft.children.size())
                               .arg(draft.teachers.size())
                               .arg(draft.attachments.size())
                        << Qt::endl;
    return Ok;
}

}  // namespace cli
