// error.log: UTF-16LE, a byte-order mark only when created, entries joined as written.
#include "net/error_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>
#include <vector>

namespace {

// Writes each UTF-16 code unit low byte first. For example, 'A' (0x0041) becomes the bytes 0x41
// then 0x00.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing log compares as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ErrorLogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void entriesAreJoinedAfterOneMark()
    {
        // The trailing '/' marks a program folder. WriteErrorLog then writes error.log inside it,
        // which is the same file the second call names in full.
        const QString programDir = dir_.path() + u'/';
        const QString first = QStringLiteral("返回信息不正确,详细信息：\r\n<T><R>0</R></T>");
        const QString second = QStringLiteral("返回信息不正确,详细信息：\r\n<html>");
        QVERIFY(WriteErrorLog(programDir, first));
        QVERIFY(WriteErrorLog(programDir + QStringLiteral("error.log"), QStringLiteral("a+,ccs=UTF-16LE"), second));
        // Exactly one byte-order mark is expected, followed by both entries back to back with no
        // separator.
        QCOMPARE(readAll(programDir + QStringLiteral("error.log")), QByteArray("\xFF\xFE") + utf16le(first + second));
    }

    void unusablePathsFail_data()
    {
        QTest::addColumn<QString>("path");
        // An empty path, a file inside folders that do not exist, and a path that is itself a
        // folder must each fail.
        QTest::newRow("empty") << QString();
        QTest::newRow("missing folder") << dir_.filePath(QStringLiteral("no/such/error.log"));
        QTest::newRow("a folder") << dir_.path();
    }
    void unusablePathsFail()
    {
        QFETCH(QString, path);
        QVERIFY(!WriteErrorLog(path, QStringLiteral("a+,ccs=UTF-16LE"), QStringLiteral("x")));
    }

    void concurrentEntriesStayWhole()
    {
        const QString path = dir_.filePath(QStringLiteral("threads.log"));
        // 6 × 150 = 900 entries, each written as "<thread:index", a space, 40 copies of one
        // character, then ">".
        constexpr int kThreads = 6, kEntries = 150;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEntries; ++i)
                    WriteErrorLog(path, QStringLiteral("a+,ccs=UTF-16LE"),
                                  QStringLiteral("<%1:%2 %3>").arg(t).arg(i).arg(QString(40, QChar(u'错'))));
            });
        for (auto& thread : threads)
            thread.join();
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        // No second mark appears after the first two bytes, even though several threads open the
        // file.
        QCOMPARE(bytes.indexOf("\xFF\xFE", 2), -1);
        // Skips the two mark bytes and reads (size − 2) / 2 code units.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        QStringList entries = text.split(u'>', Qt::SkipEmptyParts);
        // Splitting on '>' must give all 900 entries. Each one starting with '<' and ending in the
        // full 40-character run shows that no two entries were mixed.
        QCOMPARE(entries.size(), kThreads * kEntries);
        for (const QString& entry : entries)
            QVERIFY2(entry.startsWith(u'<') && entry.endsWith(QString(40, QChar(u'错'))), qPrintable(entry));
    }
};

QTEST_GUILESS_MAIN(ErrorLogTest)
#include "test_error_log.moc"
