// Workbooks opened by LibreOffice and saved as UTF-8 CSV must show every cell, Chinese intact.

#include "xls/book.h"
#include "xls/statistics_export.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <functional>

using namespace biff;

namespace {

using Grid = std::vector<std::vector<QString>>;

std::u16string u16(const QString& s)
{
    return s.toStdU16String();
}

// Fields of one CSV line; quotes are optional around a field and doubled inside one.
QStringList parseCsvLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and i skips its twin, so "a""b"
            // reads as a"b.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // A comma outside quotes ends the field.
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    // Empty trailing fields are dropped, so a line ending in commas equals a shorter row and an
    // empty line gives no fields at all.
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

Grid readCsv(const QString& path)
{
    QFile file(path);
    // A missing file reads as one row "<missing>", so it can never match a case, not even the
    // empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {{"<missing>"}};
    Grid grid;
    for (const auto& line : QString::fromUtf8(file.readAll()).split('\n')) {
        QString l = line;
        // Removing \r keeps CRLF line ends out of the last field.
        l.remove('\r');
        auto fields = parseCsvLine(l);
        grid.emplace_back(fields.begin(), fields.end());
    }
    // Trailing empty rows, such as the one after the final newline, are dropped so row counts
    // match.
    while (!grid.empty() && grid.back().empty())
        grid.pop_back();
    return grid;
}

// One workbook: its file stem, the grid its CSV must equal, and the writer that makes the file
// from that grid.
struct Case {
    QString name;
    Grid expected;
    std::function<bool(const QString& path, const Grid&)> write;
};

// Empty texts are skipped, so such cells are never created.
bool writeTextBook(const QString& path, const Grid& grid)
{
    Book book;
    Sheet& sheet = *book.sheet(0);
    for (size_t r = 0; r < grid.size(); ++r)
        for (size_t c = 0; c < grid[r].size(); ++c)
            if (!grid[r][c].isEmpty())
                sheet.cell(int(r), int(c))->setWideText(u16(grid[r][c]));
    return book.saveAs(path.toStdString());
}

// The first grid row becomes the headings and the rest the data rows.
bool writeExport(const QString& path, const Grid& grid)
{
    std::vector<std::u16string> headings;
    for (const auto& h : grid[0])
        headings.push_back(u16(h));
    TextTable rows;
    for (size_t r = 1; r < grid.size(); ++r) {
        auto& row = rows.emplace_back();
        for (const auto& t : grid[r])
            row.push_back(u16(t));
    }
    // rows past the sheet's end must be dropped, not wrapped onto the top
    rows.push_back({u"不应出现", u"x"});
    rows.push_back({u"不应出现", u"y"});
    return exportStatisticsTable(path.toStdString(), headings, rows);
}

Grid sized(int rows, int columns, const std::function<QString(int, int)>& text)
{
    Grid grid(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid[r].push_back(text(r, c));
    return grid;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    out.push_back({"empty", {}, writeTextBook});
    // 33 rows, one more than the 32 a row block holds.
    out.push_back({"rows33", sized(33, 3, [](int r, int c) { return QString("第%1行%2").arg(r).arg(c); }), writeTextBook});
    out.push_back({"repeated", sized(200, 4, [](int, int) { return QString("同一个文本"); }), writeTextBook});
    // the second text starts 4 bytes before the end of the first SST record, the third spans records
    out.push_back({"sst_boundary",
                   {{QString(8224 - 8 - 3 - 4, 'f')}, {QString(600, QChar(u'园'))}, {QString(9000, QChar(u'长'))}, {"之后"}},
                   writeTextBook});
    // 4100 characters push the workbook past 4096 bytes, which the size check below confirms.
    out.push_back({"just_over_4096", sized(1, 1, [](int, int) { return QString(4100, 'x'); }), writeTextBook});
    // 65536 grid rows are one heading and 65535 data rows, filling sheet rows 0 to 65535 exactly,
    // so the two rows writeExport appends have no room.
    out.push_back({"export_cut", sized(65536, 2, [](int r, int c) {
                       return r == 0 ? QString(c ? "家长登录" : "班级名称") : QString(c ? "%1次" : "班%1").arg(r - 1);
                   }), [](const QString& path, const Grid& grid) {
                       // all but the last two list rows fit the sheet
                       return writeExport(path, grid);
                   }});
    out.push_back({"over_7mb", sized(65535, 7, [](int r, int c) { return QString("第%1行第%2列").arg(r).arg(c); }),
                   writeTextBook});
    return out;
}

} // namespace

class TestLibreOffice : public QObject {
    Q_OBJECT

private slots:
    void csvShowsEveryCell()
    {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        QVERIFY2(!soffice.isEmpty(), "LibreOffice (soffice) is not installed; run ./dev setup");
        // profile is a throwaway LibreOffice user profile, so the conversion neither uses nor
        // changes the user's own.
        QTemporaryDir dir, profile;
        QVERIFY(dir.isValid() && profile.isValid());
        const auto all = cases();
        QStringList files;
        for (const auto& c : all) {
            files << dir.filePath(c.name + ".xls");
            QVERIFY2(c.write(files.last(), c.expected), qPrintable(c.name));
        }
        // The size checks confirm the two size cases really are past the thresholds they are named
        // for.
        QFileInfo big(dir.filePath("over_7mb.xls"));
        QVERIFY(big.size() > 7 * 1024 * 1024);
        QVERIFY(QFileInfo(dir.filePath("just_over_4096.xls")).size() > 4096);

        QProcess office;
        // One soffice run converts every file, writing each stem's .csv into the csv folder that
        // readCsv reads below.
        office.start(soffice, QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                                          "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                                          "--outdir", dir.filePath("csv")}
                                  + files);
        // Fifteen minutes allows for converting the largest workbooks.
        QVERIFY(office.waitForFinished(15 * 60 * 1000));
        QCOMPARE(office.exitCode(), 0);
        for (const auto& c : all) {
            Grid got = readCsv(dir.filePath("csv/" + c.name + ".csv"));
            // Row counts are compared first; a differing row is reported with its fields joined by
            // '|' and cut to 200 characters.
            QCOMPARE(got.size(), c.expected.size());
            for (size_t r = 0; r < got.size(); ++r)
                QVERIFY2(got[r] == c.expected[r],
                         qPrintable(QString("%1 row %2: %3").arg(c.name).arg(r).arg(QStringList(got[r].begin(), got[r].end()).join('|').left(200))));
        }
    }
};

QTEST_GUILESS_MAIN(TestLibreOffice)
#include "test_libreoffice.moc"
