#pragma once
// The file host of the demo service: downloads below folders of the data directory and the
// attachment upload.
//
// Upload: POST /LB_UpAttachment.aspx, multipart/form-data with the parts "name" (the stored
// file name, UTF-8) and "file" (the bytes; its filename is the stored name too, used when
// "name" is absent). The file is stored as <data>/Attachments/<name> and served again at
// /Attachments/<name>. Answers 200 with the stored name, 400 for a name that is not a plain
// file name, 413 for more than kMaxUpload bytes.
#include "service/fault_injection.h"

#include <QString>
#include <httplib.h>

namespace service {

class FileHost {
public:
    static constexpr size_t kMaxUpload = 20 * 1024 * 1024;

    FileHost(FaultInjector& faults, QString dataDir) : faults_(faults), dataDir_(std::move(dataDir)) {}

    // Serves GET urlPrefix + relative path from dataDir/folder (e.g. "/Attachments/").
    void serveFolder(httplib::Server& server, const QString& urlPrefix, const QString& folder);
    void acceptUploads(httplib::Server& server, const QString& path);

    // A single file name that cannot leave its folder.
    static bool isPlainFileName(const QString& name);

private:
    void download(const QString& folder, const QString& relative, const httplib::Request& request,
                  httplib::Response& response);
    void upload(const httplib::Request& request, httplib::Response& response);

    FaultInjector& faults_;
    QString dataDir_;
};

}  // namespace service
