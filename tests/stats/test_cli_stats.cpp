// pondmere-cli stats against the demo service, in a fresh program directory: the garden and a
// class as CSV and as a spreadsheet, and what it refuses.
#include "cli_runner.h"
#include "demo_service.h"
#include "tests/xls/workbook_checker.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {


// The CSV text as rows of cells (the companion's cells hold no commas or quotes).
QList<QStringList> csvRows(QString text)
{
    // A leading byte-order mark is dropped so the first header cell compares equal.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    // Rows end in CRLF. Empty pieces, including the one after the last CRLF, are skipped.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(u',');
    return rows;
}

int count(QString cell)
{
    // The count suffix is stripped before toInt. A cell that is still not a number gives 0.
    return cell.remove(QStringLiteral("次")).toInt();
}

}  // namespace

class CliStatsTest : public QObject {
    Q_OBJECT

    DemoService service_;
    QTemporaryDir dir_;
    // The second class's name is carried from gardenAsCsv to classAsSpreadsheet. This relies on
    // the slots running in the order they are declared.
    QString secondClass_;

    CliRun cli(const QStringList& args) { return runCli(dir_.path(), args); }

private slots:
    void initTestCase()
    {
        // The sample has three classes of five children each. The server settings are then written
        // into the program folder so the CLI reaches this service.
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "3", "--sample-children", "5", "--sample-messages",
                                     "40"}),
                 qPrintable(service_.error()));
        QVERIFY(dir_.isValid());
        QVERIFY(service_.writeServerIni(dir_.path()));
    }

    void beforeSigningIn()
    {
        const CliRun r = cli({"stats"});
        // Running stats before any login exits with 3 and points the user to the login command.
        QCOMPARE(r.exit, 3);
        QVERIFY(r.err.contains("pondmere-cli login"));
    }

    void gardenAsCsv()
    {
        const CliRun login = cli({"login", "--user", "qinghe", "--password", "qh123456", "--forget"});
        QVERIFY2(login.exit == 0, qPrintable(login.err));
        const CliRun r = cli({"stats"});
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        QVERIFY(r.err.contains("分析信息完毕..."));
        const QList<QStringList> rows = csvRows(r.out);
        // One header row, one garden total and one row per sample class: 1 + 1 + 3.
        QCOMPARE(rows.size(), 1 + 1 + 3);
        QCOMPARE(rows[0], (QStringList{"班级名称", "班级学号", "家长登录", "家长下载", "家长上传"}));
        QCOMPARE(rows[1][0], QStringLiteral("全园总计"));
        // For columns 2 to 4, the garden total must equal the sum over the class rows.
        for (int column = 2; column < 5; ++column) {
            int classes = 0;
            for (int row = 2; row < rows.size(); ++row)
                classes += count(rows[row][column]);
            QCOMPARE(classes, count(rows[1][column]));
        }
        QVERIFY(count(rows[1][2]) > 0);
        // rows[3] is the second class, after the header and the total row.
        secondClass_ = rows[3][0];
    }

    void classAsSpreadsheet()
    {
        QVERIFY(!secondClass_.isEmpty());
        const CliRun csv = cli({"stats", "--class", secondClass_, "--teachers"});
        QVERIFY2(csv.exit == 0, qPrintable(csv.err));
        const QList<QStringList> rows = csvRows(csv.out);
        QCOMPARE(rows[0], (QStringList{"孩子名称", "孩子学号", "得花数", "照片", "视频", "消息", "成长档案"}));
        QCOMPARE(rows[1][0], QStringLiteral("全班总计"));
        // The rows are the header, the class total and the five children: 1 + 1 + 5.
        QCOMPARE(rows.size(), 1 + 1 + 5);

        const QString path = dir_.filePath(secondClass_ + ".xls");
        const CliRun xls = cli({"stats", "--class", secondClass_, "--teachers", "--xls", path});
        QVERIFY2(xls.exit == 0, qPrintable(xls.err));
        // The first sheet's cells must match the CSV, row for row and cell for cell, as text.
        const QJsonArray cells = at(checkWorkbook(path), "xlrd/sheets/0/cells").toArray();
        QCOMPARE(cells.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                QCOMPARE(cells[r].toArray()[c].toString(), rows[r][c]);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        // Bad arguments exit with 2. An output path that cannot be written exits with 3.
        QTest::newRow("bad date") << QStringList{"stats", "--from", "2024-13-01"} << 2;
        QTest::newRow("reversed range") << QStringList{"stats", "--from", "2024-05-02", "--to", "2024-05-01"} << 2;
        QTest::newRow("unknown class") << QStringList{"stats", "--class", "没有这个班"} << 2;
        QTest::newRow("two outputs") << QStringList{"stats", "--xls", "a.xls", "--csv", "a.csv"} << 2;
        QTest::newRow("unwritable") << QStringList{"stats", "--xls", "/nonexistent/dir/a.xls"} << 3;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QCOMPARE(cli(args).exit, exit);
    }

    void serviceFailure()
    {
        // A fault on this one service call makes stats exit with 1 and write nothing to standard
        // output. The fault is cleared so later runs are unaffected.
        QVERIFY(service_.setFault("GetNMTPecrentByGid", "http500"));
        const CliRun r = cli({"stats"});
        QCOMPARE(r.exit, 1);
        QVERIFY(r.err.contains("向服务器获取信息失败..."));
        QVERIFY(r.out.isEmpty());
        QVERIFY(service_.clearFaults());
    }
};

QTEST_GUILESS_MAIN(CliStatsTest)
#include "test_cli_stats.moc"
