// The whole sync path against the demo service answering a prepared reply: a fetch of 10,000
// messages from the request to the last row stored, against libcurl downloading the same reply
// bytes over the same loopback, in paired runs. And the companion's peak memory while it syncs
// 100,000 messages (also with one malformed row in the middle, and with the reply cut half-way),
// against its peak when it syncs an empty reply.
#include "bench_report.h"
#include "bench_support.h"
#include "message_rows.h"

#include "session/locks.h"
#include "core/messaging/message_fetch.h"
#include "db/schema.h"
#include "demo_service.h"
#include "http/soap_envelope.h"
#include "http/socket_webservice.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

constexpr int kPairs = 7;
constexpr int kPrincipal = 5001;  // the demo service's sample principal and garden
constexpr int kGarden = 1001;
const QString kMethod = QStringLiteral("GetAllMessageListXml2");

double secondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh program directory with an upgraded config, as the client has it.
struct FreshDir {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QLatin1Char('/'); }
    bool ready() { return dir.isValid() && CreateDatabase(path()) && UpgradeDatabase(path()); }
};

messaging::FetchWindow window()
{
    return messaging::DefaultFetchWindow(messaging::MailBox::Inbox, QDateTime::currentDateTime());
}

// Request to last row stored, through the fetch the inbox runs; -1 when it did not store them all.
double fetchAndStore(const DemoService& service, int expected)
{
    FreshDir dir;
    if (!dir.ready())
        return -1;
    messaging::FetchSettings settings;
    settings.programDirectory = dir.path();
    settings.endpoint.serviceUrl = service.url(QStringLiteral("/MasterService.asmx"));
    settings.userId = kPrincipal;
    settings.gardenId = kGarden;
    CSocketWebservice client;
    messaging::StoreResult stored;
    QString reason;
    std::lock_guard sync(session::SyncLock());
    const auto start = std::chrono::steady_clock::now();
    const messaging::FetchOutcome outcome = messaging::FetchMessages(client, settings, window(), {}, &stored, &reason);
    const double seconds = secondsSince(start);
    if (outcome == messaging::FetchOutcome::Stored && stored.ok && stored.messagesAdded == expected)
        return seconds;
    std::printf("bench_sync: the fetch stored %d of %d messages %s\n", stored.messagesAdded, expected,
                qPrintable(reason));
    return -1;
}

size_t countBytes(char*, size_t size, size_t count, void* total)
{
    *static_cast<qint64*>(total) += qint64(size * count);
    return size * count;
}

// The anchor: the same request posted with libcurl, the reply read and dropped. firstByte
// receives the seconds until the reply began: the service builds it whole before sending.
double curlDownload(const DemoService& service, qint64& bytes, double& firstByte)
{
    const QString parameters[] = {QStringLiteral("userid"), QString::number(kPrincipal), QStringLiteral("start"),
                                  window().start,          QStringLiteral("end"),        window().end};
    QByteArray body;
    QString error;
    if (!http_detail::buildSoapRequest(QStringLiteral("http://tempuri.org/"), kMethod, parameters, 6, body, error))
        return -1;
    CURL* easy = curl_easy_init();
    const QByteArray url = service.url(QStringLiteral("/MasterService.asmx")).toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    headers = curl_slist_append(headers, "SOAPAction: \"http://tempuri.org/GetAllMessageListXml2\"");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");  // what the client asks for
    bytes = 0;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, countBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
    const auto start = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(easy);
    const double seconds = secondsSince(start);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t startMicros = 0;
    curl_easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME_T, &startMicros);
    firstByte = double(startMicros) / 1e6;
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return result == CURLE_OK && status == 200 ? seconds : -1;
}

const std::string kSyncPathRow = "sync of 10,000: request to last row stored / curl download";

void syncPath(DemoService& service)
{
    const int count = 10000;
    if (!service.setAnswer(kMethod, bench::reply(bench::messages(count, 10, kPrincipal, QDateTime::currentDateTime())))) {
        std::printf("bench_sync: the service took no answer: %s\n", qPrintable(service.error()));
        bench::failed(kSyncPathRow, 2);
        return;
    }
    std::vector<double> ours, anchor, ratios, firstBytes;
    qint64 bytes = 0;
    for (int i = 0; i < kPairs + 1; ++i) {
        const double a = fetchAndStore(service, count);
        double firstByte = 0;
        const double b = curlDownload(service, bytes, firstByte);
        if (a <= 0 || b <= 0) {
            std::printf("bench_sync: a fetch or a download failed\n");
            bench::failed(kSyncPathRow, 2);
            return;
        }
        if (i == 0)
            continue;  // warms the service and the file cache
        ours.push_back(a);
        anchor.push_back(b);
        firstBytes.push_back(firstByte);
        ratios.push_back(a / b);
    }
    std::printf("fetch of %d messages, median of %d pairs: request to last row stored %.1f ms, curl download of "
                "the same %lld bytes %.1f ms (%.1f ms of it before the first byte)\n",
                count, kPairs, bench::median(ours) * 1000, qlonglong(bytes), bench::median(anchor) * 1000,
                bench::median(firstBytes) * 1000);
    bench::report({kSyncPathRow, bench::median(ratios), 2});
}

// The companion in a program directory of its own, signed in to the service afresh before each
// sync so that every sync starts from an empty message store.
struct Companion {
    QTemporaryDir dir;
    const DemoService& service;
    QString program = bench::builtProgramsDir() + QStringLiteral("/pondmere-cli");

    explicit Companion(const DemoService& s) : service(s) {}

    bool signIn()
    {
        QFile::remove(dir.filePath(QStringLiteral("config")));
        if (!dir.isValid() || !service.writeServerIni(dir.path() + QLatin1Char('/')))
            return false;
        QProcess login;
        login.start(program, {QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("qinghe"),
                              QStringLiteral("--password"), QStringLiteral("qh123456"), QStringLiteral("--forget"),
                              QStringLiteral("--dir"), dir.path()});
        return login.waitForFinished(60000) && login.exitStatus() == QProcess::NormalExit && login.exitCode() == 0;
    }

    // Peak memory of one sync in KiB (0 when it could not run); exitCode receives how it ended.
    qint64 syncPeakKiB(int& exitCode)
    {
        exitCode = -1;
        if (!signIn())
            return 0;
        QProcess sync;
        sync.setStandardOutputFile(QProcess::nullDevice());
        sync.setStandardErrorFile(dir.filePath(QStringLiteral("sync.err")));
        sync.start(program, {QStringLiteral("sync"), QStringLiteral("--dir"), dir.path()});
        if (!sync.waitForStarted())
            return 0;
        const qint64 peak = bench::sampledPeakKiB(sync, 10 * 60 * 1000);
        sync.waitForFinished();
        exitCode = sync.exitStatus() == QProcess::NormalExit ? sync.exitCode() : -1;
        if (exitCode != 0) {
            QFile err(dir.filePath(QStringLiteral("sync.err")));
            if (err.open(QIODevice::ReadOnly))
                std::printf("bench_sync: the companion said: %s\n", err.readAll().trimmed().constData());
        }
        return peak;
    }
};

const std::string kCompanionRow = "companion sync of 100,000: peak RSS / idle";

void companionMemory(DemoService& service)
{
    Companion companion(service);
    const int count = 100000;
    const QString whole = bench::reply(bench::messages(count, 1, kPrincipal, QDateTime::currentDateTime()));
    int exit = 0;
    service.setAnswer(kMethod, QStringLiteral("<REGION></REGION>"));
    const qint64 idle = companion.syncPeakKiB(exit);
    if (idle <= 0 || exit != 0) {
        std::printf("bench_sync: the companion could not sync (exit %d)\n", exit);
        bench::failed(kCompanionRow, 3);
        return;
    }
    service.setAnswer(kMethod, whole);
    const qint64 synced = companion.syncPeakKiB(exit);
    std::printf("companion sync peak RSS: idle (empty reply) %.1f MiB, 100,000 messages %.1f MiB (exit %d)\n",
                double(idle) / 1024, double(synced) / 1024, exit);
    if (exit == 0)
        bench::report({kCompanionRow, double(synced) / double(idle), 3});
    else
        bench::failed(kCompanionRow, 3);

    // one row with a broken element in the middle: nothing is stored
    QString broken = whole;
    const qsizetype middle = broken.indexOf(QStringLiteral("<row>"), broken.size() / 2);
    broken.insert(middle + 5, QStringLiteral("<MsgId>1</MsgInfo>"));
    service.setAnswer(kMethod, broken);
    const qint64 malformed = companion.syncPeakKiB(exit);
    bench::report({"companion sync of 100,000 with a malformed row: peak RSS / idle", double(malformed) / double(idle),
                   3});
    service.setAnswer(kMethod, whole);
    service.setFault(kMethod, QStringLiteral("cut"));
    const qint64 cut = companion.syncPeakKiB(exit);
    service.clearFaults();
    bench::report({"companion sync of 100,000 cut half-way: peak RSS / idle", double(cut) / double(idle), 3});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("PONDMERE_BIN", bench::builtProgramsDir().toUtf8());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    DemoService service;
    if (!service.start({}, {QStringLiteral("--sample")})) {
        std::printf("bench_sync: the demo service did not start: %s\n", qPrintable(service.error()));
        return 1;
    }
    syncPath(service);
    companionMemory(service);
    curl_global_cleanup();
    return 0;
}
