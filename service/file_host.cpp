/*
 * Serves files below folders of the data directory over GET and stores multipart uploads in its
 * Attachments folder. Each download or upload first takes a fault plan from the shared injector.
 * serveFolder and acceptUploads only register routes; the work happens in download and upload,
 * when requests arrive.
 */
#include "service/file_host.h"

#include "service/reply_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <cstring>

namespace service {
namespace {

void plainText(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

bool FileHost::isPlainFileName(const QString& name)
{
    // The leading-dot rule excludes ".", ".." and hidden names. The 200-character limit and the
    // character checks apply to both uploads and download segments.
    if (name.isEmpty() || name.size() > 200 || name.startsWith(u'.'))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c == u'\x7f')
            return false;
    return true;
}

void FileHost::serveFolder(httplib::Server& server, const QString& urlPrefix, const QString& folder)
{
    // the route is a regular expression: the prefix is matched literally
    std::string pattern;
    for (char c : urlPrefix.toStdString()) {
        // Each regex metacharacter is escaped, so a prefix such as "/a.b/" matches only a literal
        // dot.
        if (std::strchr(".?*+^$()[]{}|\\", c))
            pattern += '\\';
        pattern += c;
    }
    server.Get(pattern + "(.+)", [this, folder](const httplib::Request& request, httplib::Response& response) {
        download(folder, QString::fromStdString(request.matches[1]), request, response);
    });
}

void FileHost::acceptUploads(httplib::Server& server, const QString& path)
{
    server.Post(path.toStdString(), [this](const httplib::Request& request, httplib::Response& response) {
        upload(request, response);
    });
}

void FileHost::download(const QString& folder, const QString& relative, const httplib::Request&,
                        httplib::Response& response)
{
    // The plan is taken before any check, so a request that ends in 404 still uses up one of its
    // counted times.
    const std::optional<FaultPlan> plan = faults_.take(QStringLiteral("download"));
    const FaultMode mode = plan ? plan->mode : FaultMode::None;
    if (plan)
        sleepMs(plan->delayMs);
    if (mode == FaultMode::Http500)
        return plainText(response, 500, "Internal Server Error");
    // every segment a plain name, and the result still inside the folder
    const QStringList segments = relative.split(u'/');
    // Empty segments fail too, so "a//b" or a trailing slash gives 404.
    for (const QString& segment : segments)
        if (!isPlainFileName(segment))
            return plainText(response, 404, "Not Found");
    // canonicalFilePath resolves links and gives an empty text for a missing path. Comparing
    // against root plus a slash keeps a sibling such as "Attachments2" from passing as inside
    // "Attachments".
    const QString root = QFileInfo(QDir(dataDir_).filePath(folder)).canonicalFilePath();
    const QString path = QFileInfo(root + u'/' + relative).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/') || !QFileInfo(path).isFile())
        return plainText(response, 404, "Not Found");

    // The shared pointer lets the content provider keep the file open after this method returns.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return plainText(response, 404, "Not Found");
    const size_t size = size_t(file->size());
    // Other modes, such as BadXml, do not apply to downloads, and the file is sent normally.
    const bool cut = mode == FaultMode::Cut || mode == FaultMode::Reset;
    response.set_content_provider(
        size, "application/octet-stream",
        [file, cut, mode, sent = size_t(0)](size_t offset, size_t length, httplib::DataSink& sink) mutable {
            // Reset writes nothing after the headers. Cut writes half of the first requested
            // length, starting at its offset, and sent keeps later calls from writing more.
            if (cut) {
                // half of what was asked for, then the connection drops
                if (mode == FaultMode::Cut && sent == 0) {
                    file->seek(qint64(offset));
                    const QByteArray half = file->read(qint64(length / 2));
                    sink.write(half.constData(), size_t(half.size()));
                    sent = size_t(half.size());
                }
                return false;
            }
            file->seek(qint64(offset));
            // At most 64 KiB are read per call. An empty read or a failed write returns false,
            // which ends the response.
            const QByteArray piece = file->read(qint64(std::min<size_t>(length, 64 * 1024)));
            return !piece.isEmpty() && sink.write(piece.constData(), size_t(piece.size()));
        });
}

void FileHost::upload(const httplib::Request& request, httplib::Response& response)
{
    const std::optional<FaultPlan> plan = faults_.take(QStringLiteral("upload"));
    if (plan)
        sleepMs(plan->delayMs);
    if (plan && plan->mode == FaultMode::Http500)
        return plainText(response, 500, "Internal Server Error");
    if (!request.has_file("file"))
        return plainText(response, 400, "no file part");
    const httplib::MultipartFormData file = request.get_file_value("file");
    // The "name" part takes precedence over the filename of the file part.
    const QString name = QString::fromStdString(request.has_file("name") ? request.get_file_value("name").content
                                                                         : file.filename);
    if (!isPlainFileName(name))
        return plainText(response, 400, "bad file name");
    if (file.content.size() > kMaxUpload)
        return plainText(response, 413, "file too large");
    const QString folder = QDir(dataDir_).filePath(QStringLiteral("Attachments"));
    QDir().mkpath(folder);
    // QSaveFile writes aside and replaces the target only on commit, so a failed write leaves no
    // partial file. A file already stored under the same name is replaced.
    QSaveFile out(QDir(folder).filePath(name));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(file.content.data(), qint64(file.content.size())) != qint64(file.content.size()) || !out.commit())
        return plainText(response, 500, "cannot store the file");
    // The body holds the stored name, which a client can append to /Attachments/ to fetch the file
    // again.
    plainText(response, 200, name.toStdString());
}

}  // namespace service
