#pragma once
// The download worker: fetches the package (and its signature) and reports to a window through
// WM_UPDATE_DOWNLOAD — wParam 3 starting, 1 progress (from the http library), 2 ended with the
// job record's result set. lParam is the GET_THREAD_INFO, valid while the message is handled.
#include "platform/messages.h"

#include <QString>

namespace selfupdate {

struct DownloadRequest {
    QString url;
    QString packageFile;
    bool withSignature = false;  // also fetch url + ".sig" to packageFile + ".sig" after the package
    int useProxy = 0;
    QString proxyAdd;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
};

// The thread's body; returns the download result (HttpGetResult).
int runDownload(platform::WindowHandle window, const DownloadRequest& request);

// Runs runDownload on a detached thread: it ends with the download, or with the process.
void startDownload(platform::WindowHandle window, const DownloadRequest& request);

}  // namespace selfupdate
