// The archive a principal unpacks, built by cpack from this build and unpacked into a folder whose
// path holds a space, Chinese and the program's name. Everything runs as an unprivileged user who
// owns that folder: the libraries it loads, sign-in and the companion against the demo service, a
// major update that brings a new client, skin library and picture, the desktop entry, and what a
// damaged folder does.
#include "demo_service.h"
#include "package_user.h"
#include "program_dir.h"

#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

namespace {

const QString kVersion = QStringLiteral(PONDMERE_VERSION);
const QString kNextVersion = QStringLiteral(PONDMERE_NEXT_VERSION);
const QString kAppId = QStringLiteral(PONDMERE_APP_ID);
const QString kLibrary = QStringLiteral("libQuelm_Skin.so");
const QString kWebModule = QStringLiteral("libPondmere_web.so");
const QString kChartModule = QStringLiteral("libPondmere_charts.so");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The statistics page shows its chart (below the table) at any window size, so the client loads
// its chart module as soon as the main window opens.
bool showUsageChart(const QString& folder)
{
    QFile ini(folder + "main.ini");
    return ini.open(QIODevice::Append) && ini.write("[View]\r\nusage_chart_below=1\r\n") > 0;
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The values of one key in a hook's report or an INI file, in order.
QStringList valuesOf(const QString& path, const QString& key)
{
    QStringList values;
    for (const QString& line : QString::fromUtf8(readAll(path)).split(QRegularExpression("\r?\n"))) {
        if (line.startsWith(key + '='))
            values << line.mid(key.size() + 1);
    }
    return values;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool ended = p.waitForFinished(120000);
    *exitCode = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll();
}

// Processes whose program lies below the folder.
QList<pid_t> processesIn(const QString& folder)
{
    QList<pid_t> pids;
    const QString root = QDir(folder).canonicalPath() + '/';
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString exe = QFileInfo("/proc/" + pid + "/exe").symLinkTarget();
        if (!root.isEmpty() && exe.startsWith(root))
            pids << pid.toInt();
    }
    return pids;
}

// The value of a key of a desktop entry, undone as a menu would: the string escapes first, then
// (for Exec) the quoting of its single argument.
QString desktopValue(const QString& entry, const QString& key, bool quotedArgument)
{
    const QStringList raw = valuesOf(entry, key);
    if (raw.size() != 1)
        return QStringLiteral("<%1 times %2>").arg(raw.size()).arg(key);
    QString text;
    for (qsizetype i = 0; i < raw[0].size(); ++i) {
        if (raw[0][i] == '\\' && i + 1 < raw[0].size()) {
            const QChar c = raw[0][++i];
            text += c == 's' ? QChar(' ') : c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c == 'r' ? QChar('\r') : c;
        } else {
            text += raw[0][i];
        }
    }
    if (!quotedArgument)
        return text;
    if (text.size() < 2 || !text.startsWith('"') || !text.endsWith('"'))
        return QStringLiteral("<unquoted %1>").arg(text);
    QString argument;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && QStringLiteral("\"`$\\").contains(text[i + 1]))
            ++i;
        else if (text[i] == '%' && text[i + 1] == '%')
            ++i;
        else if (QStringLiteral("\"`$\\%").contains(text[i]))
            return QStringLiteral("<unescaped %1 in %2>").arg(text[i]).arg(text);
        argument += text[i];
    }
    return argument;
}

}  // namespace

class TestPackage : public QObject {
    Q_OBJECT

    PackageUser user_;
    QTemporaryDir scratch_;
    QString archive_;
    int serial_ = 0;

    // A folder below the scratch folder that the user owns.
    QString userFolder(const QString& name)
    {
        const QString path = scratch_.filePath(name);
        if (!QDir().mkpath(path) || !user_.own(path))
            return {};
        return path + '/';
    }

    // A fresh copy of the archive's content, unpacked by the user into parent/; the program folder.
    QString unpack(const QString& parent)
    {
        const QString into = userFolder(parent);
        if (into.isEmpty() || user_.run("tar", {"-xzf", archive_, "-C", into}, environment(), into, 120000) != 0)
            return {};
        return into + "Pondmere/";
    }

    // What a principal's session has, plus the test hooks; a home of its own each time.
    QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", userFolder(QStringLiteral("home-%1").arg(++serial_)));
        env.remove("XDG_RUNTIME_DIR");
        env.remove("XDG_DATA_HOME");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return env;
    }

    // A report file the user may write, outside every program folder.
    QString reportFile(const QString& name)
    {
        return userFolder("reports") + QStringLiteral("%1-%2").arg(name).arg(++serial_);
    }

    int runClient(const QString& folder, const QProcessEnvironment& env, QByteArray* output = nullptr)
    {
        return user_.run(folder + "Pondmere", {}, env, folder, 120000, output);
    }

    int runCompanion(const QString& folder, const QStringList& arguments, QByteArray* output)
    {
        return user_.run(folder + "pondmere-cli", arguments, environment(), folder, 120000, output);
    }

    bool pointAt(const DemoService& service, const QString& folder)
    {
        return service.writeServerIni(folder) && user_.own(folder + "server.ini");
    }

    // Signs in through the client's hook; the main window reports and ends (or stays, as env says).
    void signIn(const QString& folder, QProcessEnvironment env, const QString& report, const QString& messages)
    {
        env.insert("PONDMERE_TEST_MAIN_REPORT", report);
        env.insert("PONDMERE_MESSAGE_LOG", messages);
        QCOMPARE(runClient(folder, env), 0);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(user_.prepare(&error), qPrintable(error));
        QVERIFY(scratch_.isValid());
        // the user reaches the folders below
        QVERIFY(QFile::setPermissions(scratch_.path(), QFile::Permissions(0x7755)));
        SignInAsSamplePrincipal();

        int code = 0;
        const QString out = scratch_.filePath("out");
        const QByteArray log = runTool(PONDMERE_CPACK, {"--config", PONDMERE_CPACK_CONFIG, "-B", out}, &code);
        QVERIFY2(code == 0, log.constData());
        const QStringList archives = QDir(out).entryList({"*.tar.gz"}, QDir::Files);
        QCOMPARE(archives.size(), 1);
        archive_ = out + '/' + archives[0];
        QVERIFY2(archives[0].startsWith("Pondmere-" + kVersion + "-Linux-"), qPrintable(archives[0]));
    }

    void cleanup()
    {
        // a client a failed check left running (it stays open for the hook)
        for (pid_t pid : processesIn(scratch_.path()))
            ::kill(pid, SIGKILL);
    }

    void archiveHoldsOneProgramFolder()
    {
        int code = 0;
        const QStringList entries =
            QString::fromUtf8(runTool("tar", {"-tzf", archive_}, &code)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(code, 0);
        for (const QString& entry : entries)
            QVERIFY2(entry.startsWith("Pondmere/"), qPrintable(entry));
        QStringList expected{"Pondmere", "update", "pondmere-cli", kLibrary, kWebModule, kChartModule, "main.ini", "skin/bk.png",
                             "skin/icon.png", "install-desktop-entry", "remove-desktop-entry",
                             "share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml"};
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
        for (const QString& file : expected)
            QVERIFY2(entries.contains("Pondmere/" + file), qPrintable(file));
        // nothing of the build or the tests
        QVERIFY(!entries.contains("Pondmere/pondmere-service"));
        QVERIFY(entries.filter(QRegularExpression("test_|\\.a$|CMake")).isEmpty());
    }

    void librariesResolveInsideTheFolder()
    {
        const QString folder = unpack("Pondmere 园长端");
        QVERIFY(!folder.isEmpty());
        const QString canonical = QDir(folder).canonicalPath() + '/';
        for (const QString& program : QStringList{"Pondmere", "update", "pondmere-cli", kLibrary, kWebModule, kChartModule}) {
            int code = 0;
            const QString ldd = QString::fromUtf8(runTool("ldd", {folder + program}, &code));
            QCOMPARE(code, 0);
            QVERIFY2(!ldd.contains("not found"), qPrintable(ldd));
            // every library is found, and the project's own one in this folder only
            for (const QString& line : ldd.split('\n').filter(kLibrary))
                QVERIFY2(line.contains("=> " + canonical + kLibrary + " ("), qPrintable(ldd));
            if (program == "Pondmere") {
                QCOMPARE(ldd.split('\n').filter(kLibrary).size(), 1);
                // the browser and the charts come with the web module when a page needs them, and
                // libcurl at the first transfer
                static const QRegularExpression deferred("libQt6(WebEngine|WebChannel|Quick|Qml|Positioning|Charts|"
                                                         "OpenGL|PrintSupport)|libcurl");
                QVERIFY2(!ldd.contains(deferred), qPrintable(ldd));
            }
            if (program == kWebModule)
                QVERIFY2(ldd.contains("libQt6WebEngineWidgets") && !ldd.contains("libQt6Charts"), qPrintable(ldd));
            if (program == kChartModule)
                QVERIFY2(ldd.contains("libQt6Charts") && !ldd.contains("libQt6WebEngine"), qPrintable(ldd));
        }
        int code = 0;
        const QString dynamic = QString::fromUtf8(runTool("readelf", {"-d", folder + "Pondmere"}, &code));
        QVERIFY2(dynamic.contains(QRegularExpression("\\(RUNPATH\\)\\s+Library runpath: \\[\\$ORIGIN\\]\n")),
                 qPrintable(dynamic));
    }

    void oneVersionThroughout()
    {
        const QString folder = unpack("Pondmere 版本");
        QVERIFY(!folder.isEmpty());
        QCOMPARE(valuesOf(folder + "main.ini", "version"), QStringList{kVersion});
        QByteArray output;
        QCOMPARE(runCompanion(folder, {"--version"}, &output), 0);
        QCOMPARE(output.trimmed(), ("pondmere-cli " + kVersion).toUtf8());
        QVERIFY(readAll(folder + kLibrary).contains(("Quelm_Skin version " + kVersion).toUtf8() + '\0'));
        QVERIFY(readAll(folder + "share/metainfo/" + kAppId + ".metainfo.xml")
                    .contains(("<release version=\"" + kVersion + "\"").toUtf8()));
    }

    void signsInSyncsAndUpdates()
    {
        const QString folder = unpack("Pondmere 园长端");
        QVERIFY(!folder.isEmpty());
        QTemporaryDir serviceData;
        DemoService service;
        QVERIFY2(service.start(serviceData.path(), {"--sample"}), qPrintable(service.error()));
        QVERIFY(pointAt(service, folder));
        QVERIFY(showUsageChart(folder));

        // the client of a fresh folder signs in and shows its main window
        const QString report = reportFile("main");
        const QString messages = reportFile("messages");
        signIn(folder, environment(), report, messages);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(valuesOf(report, "version"), QStringList{kVersion});
        QCOMPARE(valuesOf(report, "garden"), QStringList{"青禾实验幼儿园"});
        QCOMPARE(readAll(messages), QByteArray());

        // the companion signs in and fetches the inbox, while the client starts again beside it:
        // a program of the folder is no second client, although the folder bears the client's name
        QByteArray output;
        QCOMPARE(runCompanion(folder, {"login", "--dir", folder, "--user", "qinghe", "--password", "qh123456"}, &output),
                 0);
        QVERIFY(service.setFault("GetAllMessageListXml2", "delay", 20000, 1));
        QProcess sync;
        sync.setProcessChannelMode(QProcess::MergedChannels);
        user_.start(sync, folder + "pondmere-cli", {"sync", "--dir", folder}, environment(), folder);
        QVERIFY(sync.waitForStarted());
        QTest::qWait(1000);
        const QString besideReport = reportFile("main");
        signIn(folder, environment(), besideReport, messages);
        QVERIFY(sync.state() == QProcess::Running);  // the client ran while the companion did
        QCOMPARE(valuesOf(besideReport, "garden"), QStringList{"青禾实验幼儿园"});
        QCOMPARE(readAll(messages), QByteArray());
        QVERIFY(sync.waitForFinished(60000));
        output = sync.readAll();
        QCOMPARE(sync.exitCode(), 0);
        const QRegularExpressionMatch added = QRegularExpression("新增 (\\d+) 条消息").match(QString::fromUtf8(output));
        QVERIFY2(added.hasMatch() && added.captured(1).toInt() > 0, output.constData());
        QVERIFY(service.clearFaults());

        // the service announces the next major version, whose files are a new client, skin
        // library and background picture
        QTemporaryDir release;
        const QByteArray client = readAll(folder + "Pondmere") + "\nrelease " + kNextVersion.toUtf8();
        const QByteArray library = readAll(PONDMERE_NEXT_SKIN_LIBRARY);
        QVERIFY(library.contains(("Quelm_Skin version " + kNextVersion).toUtf8()));
        QImage picture(64, 40, QImage::Format_ARGB32);
        picture.fill(QColor(250, 200, 40));
        QVERIFY(picture.save(release.filePath("bk.png")));
        const QByteArray background = readAll(release.filePath("bk.png"));
        QFile::remove(release.filePath("bk.png"));
        QVERIFY(writeAll(release.filePath("Pondmere"), client));
        QVERIFY(writeAll(release.filePath(kLibrary), library));
        QVERIFY(writeAll(release.filePath("skin/bk.png"), background));
        QVERIFY2(service.start(serviceData.path(), {"--sample", "--server-version", kNextVersion, "--release", release.path()}),
                 qPrintable(service.error()));
        QVERIFY(pointAt(service, folder));

        // the first run downloads it and hands over; the updater restarts the client, which stays open
        QProcessEnvironment env = environment();
        env.insert("PONDMERE_TEST_MAIN", "stay");
        const QString updateReport = reportFile("update");
        env.insert("PONDMERE_TEST_UPDATE_REPORT", updateReport);
        const QString restartedReport = reportFile("main");
        signIn(folder, env, restartedReport, messages);
        QVERIFY(!readAll(updateReport).isEmpty());  // the update window showed its progress
        QTRY_COMPARE_WITH_TIMEOUT(valuesOf(restartedReport, "version"), QStringList{kNextVersion}, 120000);
        QCOMPARE(readAll(messages), QByteArray());

        QList<pid_t> running;
        QTRY_COMPARE_WITH_TIMEOUT((running = processesIn(folder)).size(), 1, 30000);
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(running[0])).symLinkTarget(),
                 QDir(folder).canonicalPath() + "/Pondmere");
        // the running client mapped the folder's new library: the same file, with the new mark
        const QString libraryPath = QDir(folder).canonicalPath() + '/' + kLibrary;
        struct stat installed {};
        QCOMPARE(::stat(QFile::encodeName(libraryPath).constData(), &installed), 0);
        QStringList mapped;
        const QRegularExpression mapLine("^\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(.*)$");
        for (const QString& line : QString::fromUtf8(readAll(QStringLiteral("/proc/%1/maps").arg(running[0]))).split('\n')) {
            const QRegularExpressionMatch m = mapLine.match(line);
            if (m.hasMatch() && m.captured(2).endsWith(kLibrary))
                mapped << m.captured(2) + " inode " + m.captured(1);
        }
        mapped.removeDuplicates();
        QCOMPARE(mapped, QStringList{libraryPath + " inode " + QString::number(installed.st_ino)});
        // and the chart module of its own folder, for the statistics page it opened on
        QVERIFY(readAll(QStringLiteral("/proc/%1/maps").arg(running[0]))
                    .contains(QFile::encodeName(QDir(folder).canonicalPath() + '/' + kChartModule)));
        ::kill(running[0], SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(processesIn(folder).isEmpty(), 20000);

        QCOMPARE(readAll(folder + "Pondmere"), client);
        QCOMPARE(readAll(folder + kLibrary), library);
        QCOMPARE(readAll(folder + "skin/bk.png"), background);
        QCOMPARE(valuesOf(folder + "main.ini", "version"), QStringList{kNextVersion});
        QVERIFY(QFileInfo(folder + "Pondmere").isExecutable());
        // nothing the programs wrote needed anyone but the folder's owner
        QVERIFY(user_.ownsAll(folder));
    }

    void desktopEntry_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("space and Chinese") << "Pondmere 园长端";
        QTest::newRow("quotes, dollar, percent, backslash") << "Pondmere \"$HOME\" 100% `x` \\ 园";
    }
    void desktopEntry()
    {
        QFETCH(QString, parent);
        const QString folder = unpack(parent);
        QVERIFY(!folder.isEmpty());
        const QString data = userFolder(QStringLiteral("xdg-%1").arg(++serial_));
        QProcessEnvironment env = environment();
        env.insert("XDG_DATA_HOME", data);

        QByteArray output;
        QCOMPARE(user_.run(folder + "install-desktop-entry", {}, env, folder, 60000, &output), 0);
        const QString entry = data + "applications/" + kAppId + ".desktop";
        int code = 0;
        const QByteArray validation = runTool("desktop-file-validate", {entry}, &code);
        QVERIFY2(code == 0 && !validation.contains("error"), validation.constData());
        const QString client = QDir(folder).canonicalPath() + "/Pondmere";
        QCOMPARE(desktopValue(entry, "Exec", true), client);
        QCOMPARE(desktopValue(entry, "TryExec", false), client);
        QCOMPARE(desktopValue(entry, "Icon", false), kAppId);
        const QString metainfo = data + "metainfo/" + kAppId + ".metainfo.xml";
        const QByteArray appstream = runTool("appstreamcli", {"validate", "--no-net", metainfo}, &code);
        QVERIFY2(code == 0, appstream.constData());
        QStringList icons;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString icon = data + QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
            QCOMPARE(QImage(icon).size(), QSize(size, size));
        }

        QCOMPARE(user_.run(folder + "remove-desktop-entry", {}, env, folder, 60000, &output), 0);
        QStringList left = filesBelow(data);
        left = left.filter(QRegularExpression("\\.(desktop|png|xml)$"));
        QCOMPARE(left, QStringList());
        QVERIFY(QFileInfo::exists(folder + "Pondmere"));
    }

    void damagedFolder_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("read-only folder") << "read-only" << "message";
        QTest::newRow("no skin folder") << "skin" << "signed in";
        QTest::newRow("no font folder") << "font" << "signed in";
        QTest::newRow("no skin library") << kLibrary << "loader";
        // the page that needs the module says so; the rest of the client works
        QTest::newRow("no chart module") << kChartModule << "signed in, no chart";
        QTest::newRow("damaged chart module") << "damaged " + kChartModule << "signed in, no chart";
    }
    void damagedFolder()
    {
        QFETCH(QString, damage);
        QFETCH(QString, outcome);
        const QString folder = unpack(QStringLiteral("Pondmere 损坏 %1").arg(++serial_));
        QVERIFY(!folder.isEmpty());
        QTemporaryDir serviceData;
        DemoService service;
        QVERIFY2(service.start(serviceData.path(), {"--sample"}), qPrintable(service.error()));
        QVERIFY(pointAt(service, folder));
        // writable again at the end, so the scratch folder can go
        const auto writable = qScopeGuard([&] { QProcess::execute("chmod", {"-R", "u+w", folder}); });
        if (damage == "read-only")
            QCOMPARE(QProcess::execute("chmod", {"-R", "a-w", folder}), 0);
        else if (damage.startsWith("damaged "))
            QVERIFY(writeAll(folder + damage.mid(8), "not a library\n"));
        else
            QVERIFY(QFileInfo(folder + damage).isDir() ? QDir(folder + damage).removeRecursively()
                                                        : QFile::remove(folder + damage) || damage == "font");
        if (outcome == "signed in, no chart")
            QVERIFY(showUsageChart(folder));
        const QStringList before = filesBelow(folder);

        const QString report = reportFile("main");
        const QString messages = reportFile("messages");
        QProcessEnvironment env = environment();
        env.insert("PONDMERE_TEST_MAIN_REPORT", report);
        env.insert("PONDMERE_MESSAGE_LOG", messages);
        QByteArray output;
        const int code = runClient(folder, env, &output);
        if (outcome == "loader") {
            // the dynamic loader's own message, before anything of ours runs
            QCOMPARE(code, 127);
            QVERIFY2(output.contains(kLibrary.toUtf8() + ": cannot open shared object file"), output.constData());
        } else {
            QVERIFY2(code == 0, output.constData());
        }
        if (outcome.startsWith("signed in")) {
            QCOMPARE(valuesOf(report, "garden"), QStringList{"青禾实验幼儿园"});
            QCOMPARE(readAll(messages), QByteArray());
            // the statistics page, shown first with its chart, asked for the chart module
            QCOMPARE(output.contains("web module not loaded: "), outcome == "signed in, no chart");
        } else {
            // nothing written, in the folder or beside it
            QCOMPARE(filesBelow(folder), before);
            QCOMPARE(QDir(folder + "..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Pondmere"});
            QVERIFY(valuesOf(report, "garden").isEmpty());
        }
        if (outcome == "message")
            QCOMPARE(QString::fromUtf8(readAll(messages)).split('\n', Qt::SkipEmptyParts),
                     (QStringList{"Lumaqi-园长端\t创建配置文件config失败", "Lumaqi-园长端\t创建数据库失败"}));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
