// Workbooks written by the library, read back by olefile, xlrd and a record walk.

#include "workbook_checker.h"

#include "xls/book.h"
#include "xls/compound_file.h"
#include "xls/format_manager.h"
#include "xls/statistics_export.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace biff;

namespace {

// Record numbers the record walk reports, named where the tests look for them.
constexpr int kBOF = 0x809, kEOF = 0x0A, kIndex = 0x20B, kDimensions = 0x200, kWindow2 = 0x23E;
constexpr int kRow = 0x208, kDBCell = 0xD7, kLabelSST = 0xFD, kRK = 0x27E, kMulRK = 0xBD, kNumber = 0x203;
constexpr int kMulBlank = 0xBE, kFormula = 0x06, kMergedCells = 0xE5;

QString str(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

// The numbers of sheet 0 in order, repeats folded, as the record walk saw them.
RecordRuns sheetRuns(const QJsonObject& r)
{
    return recordRuns(at(r, "stream/sheets/0/runs"));
}

// The walk's list of stream problems; tests expect it to be an empty array.
QJsonArray errors(const QJsonObject& r)
{
    return at(r, "stream/errors").toArray();
}

} // namespace

// Each slot builds a Book, saves it into dir_, checks the file with checkWorkbook and reads the
// JSON report through at() paths such as "xlrd/sheets/0/nrows".
class TestWorkbook : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
    // A failed save returns an empty object, which each slot tests with QVERIFY(!r.isEmpty())
    // before reading the report.
    QJsonObject saveAndCheck(const Book& book, const QString& name, const QStringList& options = {})
    {
        const QString file = path(name);
        if (!book.saveAs(file.toStdString()))
            return {};
        return checkWorkbook(file, options);
    }

private slots:
    void emptySheetIsMinimalAndInTheMiniStream()
    {
        Book book;
        auto r = saveAndCheck(book, "empty.xls");
        QVERIFY(!r.isEmpty());
        auto h = r["header"].toObject();
        QCOMPARE(h["signature"].toString(), QString("d0cf11e0a1b11ae1"));
        QCOMPARE(h["minor"].toInt(), 0x3B);
        QCOMPARE(h["major"].toInt(), 3);
        QCOMPARE(h["byte_order"].toInt(), 0xFFFE);
        // Shifts 9 and 6 mean 512-byte sectors and 64-byte mini sectors.
        QCOMPARE(h["sector_shift"].toInt(), 9);
        QCOMPARE(h["mini_shift"].toInt(), 6);
        QCOMPARE(h["cutoff"].toInt(), 4096);
        QCOMPARE(h["dir_sectors"].toInt(), 0);
        QCOMPARE(h["difat_sectors"].toInt(), 0);
        QCOMPARE(r["streams"].toArray(), QJsonArray{"Workbook"});
        const int size = at(r, "sizes/Workbook").toInt();
        // Below the 4096-byte cutoff the stream goes into the mini stream, whose size in root_size
        // is rounded up to 64 bytes: a 1000-byte stream gives (1000 + 63) / 64 × 64 = 1024.
        QVERIFY(size > 0 && size < 4096);
        QVERIFY(h["minifat_sectors"].toInt() >= 1);
        QCOMPARE(r["root_size"].toInt(), (size + 63) / 64 * 64);

        // Records in order with repeats folded into counts; the empty sheet has no rows, cells or
        // DBCELL between DIMENSIONS and WINDOW2.
        QCOMPARE(recordRuns(at(r, "stream/globals")),
                 (RecordRuns{{kBOF, 1}, {0x3D, 1}, {0x31, 1}, {0xE0, 21}, {0x293, 6}, {0x85, 1}, {0xFC, 1}, {kEOF, 1}}));
        QCOMPARE(sheetRuns(r), (RecordRuns{{kBOF, 1}, {kIndex, 1}, {kDimensions, 1}, {kWindow2, 1}, {kEOF, 1}}));
        QCOMPARE(at(r, "stream/sheets/0/bof_type").toInt(), 0x10);
        QCOMPARE(at(r, "xlrd/sheets/0/name").toString(), QString("Sheet1"));
        QCOMPARE(at(r, "xlrd/sheets/0/nrows").toInt(), 0);
    }

    void rowBlocks_data()
    {
        // An empty rows list is filled in by the test with rows 0 to 31 for one block or 0 to 32
        // for two; blocks is the expected DBCELL count.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("blocks");
        QTest::newRow("one row") << QList<int>{0} << 1;
        QTest::newRow("32 rows fill one block") << QList<int>{} << 1;
        QTest::newRow("33 rows make two blocks") << QList<int>{} << 2;
        // Rows go in blocks of 32: 5 and 31 share block 0, 32 is in block 1, 100 in block 3 and
        // 65535 in block 2047, four blocks in all.
        QTest::newRow("scattered rows") << QList<int>{5, 31, 32, 100, 65535} << 4;
    }

    void rowBlocks()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, blocks);
        if (rows.isEmpty())
            for (int i = 0; i < (blocks == 1 ? 32 : 33); ++i)
                rows << i;
        Book book;
        Sheet& sheet = *book.sheet(0);
        // Each row gets text in column 1 and a number in column 3, leaving columns 0 and 2 empty.
        for (int row : rows) {
            sheet.cell(row, 1)->setWideText(u"行" + QString::number(row).toStdU16String());
            sheet.cell(row, 3)->setDouble(row + 0.25);
        }
        // The probes ask xlrd for the last row's two cells, each given as sheet,row,column.
        auto r = saveAndCheck(book, "blocks.xls", {"--probe", QString("0,%1,1").arg(rows.last()),
                                                   "--probe", QString("0,%1,3").arg(rows.last())});
        QVERIFY(!r.isEmpty());
        QCOMPARE(errors(r), QJsonArray());
        auto sheetInfo = at(r, "stream/sheets/0").toObject();
        QCOMPARE(sheetInfo["dbcells"].toInt(), blocks);
        // INDEX and DIMENSIONS give one past the last row, so the scattered rows give [5, 65536];
        // columns run from 1 to one past column 3.
        QCOMPARE(sheetInfo["index_rows"].toArray(), (QJsonArray{rows.first(), rows.last() + 1}));
        QCOMPARE(sheetInfo["dimensions"].toArray(), (QJsonArray{rows.first(), rows.last() + 1, 1, 4}));
        auto runs = sheetRuns(r);
        // One DBCELL per block, and the sheet ends with WINDOW2 then EOF.
        QCOMPARE(std::count(runs.begin(), runs.end(), std::pair{kDBCell, 1}), blocks);
        QCOMPARE(runs.back(), (std::pair{kEOF, 1}));
        QCOMPARE(runs[runs.size() - 2], (std::pair{kWindow2, 1}));
        auto probes = at(r, "xlrd/probes").toObject();
        QCOMPARE(at(probes, QString("0,%1,1/value").arg(rows.last())).toString(), "行" + QString::number(rows.last()));
        QCOMPARE(at(probes, QString("0,%1,3/value").arg(rows.last())).toDouble(), rows.last() + 0.25);
        QCOMPARE(at(r, "xlrd/sheets/0/nrows").toInt(), rows.last() + 1);
    }

    void oneTextInManyCellsIsStoredOnce()
    {
        Book book;
        Sheet& sheet = *book.sheet(0);
        for (int row = 0; row < 300; ++row) {
            sheet.cell(row, 0)->setWideText(u"同一个文本");
            sheet.cell(row, 1)->setNarrowText("same");
        }
        sheet.cell(300, 0)->setWideText(u"same"); // the same text, however it was given
        auto r = saveAndCheck(book, "repeated.xls", {"--cells", "1000"});
        QVERIFY(!r.isEmpty());
        // 300 wide and 300 narrow texts plus the wide "same" make 601 uses of only two strings,
        // since the wide "same" shares the narrow one's entry.
        QCOMPARE(at(r, "stream/sst/unique").toInt(), 2);
        QCOMPARE(at(r, "stream/sst/total").toInt(), 601);
        auto cells = at(r, "xlrd/sheets/0/cells").toArray();
        QCOMPARE(cells.size(), 301);
        for (int row = 0; row < 300; ++row) {
            QCOMPARE(at(cells, QString("%1/0").arg(row)).toString(), QString("同一个文本"));
            QCOMPARE(at(cells, QString("%1/1").arg(row)).toString(), QString("same"));
        }
        QCOMPARE(at(cells, "300/0").toString(), QString("same"));
    }

    void textAcrossSstRecords_data()
    {
        QTest::addColumn<int>("room");   // bytes left in the SST record before the text
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("length"); // of the text
        // Every room from 0 to 6 bytes, and 100, in both widths, puts the 300-character text's
        // start at each small offset from the record's end.
        for (int room : {0, 1, 2, 3, 4, 5, 6, 100})
            for (bool wide : {true, false})
                QTest::addRow("%d bytes left, %s", room, wide ? "wide" : "narrow") << room << wide << 300;
        // 9000 wide characters are 18000 bytes, as are 18000 narrow ones, more than two records of
        // 8224 bytes, so the text spans three.
        QTest::newRow("wide text over three records") << 50 << true << 9000;
        QTest::newRow("narrow text over three records") << 50 << false << 18000;
    }

    void textAcrossSstRecords()
    {
        QFETCH(int, room);
        QFETCH(bool, wide);
        QFETCH(int, length);
        // a narrow filler takes 8 + 3 + n of the first record's 8224 bytes
        std::string filler(8224 - 8 - 3 - room, 'f');
        std::u16string text;
        // Wide text cycles through 50 characters from 中, narrow through a to z, so the narrow text
        // converts to std::string char by char.
        for (int i = 0; i < length; ++i)
            text += wide ? char16_t(u'中' + i % 50) : char16_t(u'a' + i % 26);
        Book book;
        Sheet& sheet = *book.sheet(0);
        sheet.cell(0, 0)->setNarrowText(filler);
        if (wide)
            sheet.cell(1, 0)->setWideText(text);
        else
            sheet.cell(1, 0)->setNarrowText(std::string(text.begin(), text.end()));
        sheet.cell(2, 0)->setWideText(u"之后");
        auto r = saveAndCheck(book, "sst.xls");
        QVERIFY(!r.isEmpty());
        QCOMPARE(errors(r), QJsonArray());
        QVERIFY(at(r, "stream/sst/records").toInt() >= 2);
        // No record may carry more than 8224 data bytes.
        QVERIFY(at(r, "stream/max_data").toInt() <= 8224);
        auto cells = at(r, "xlrd/sheets/0/cells").toArray();
        QCOMPARE(at(cells, "0/0").toString(), QString::fromStdString(filler));
        QCOMPARE(at(cells, "1/0").toString(), str(text));
        QCOMPARE(at(cells, "2/0").toString(), QString("之后"));
    }

    void manyStringsOverManyRecords()
    {
        Book book;
        Sheet& sheet = *book.sheet(0);
        // Multiplying by 7919 keeps every text different, so all 3000 must be stored, in at least
        // six SST records.
        for (int row = 0; row < 3000; ++row)
            sheet.cell(row, 0)->setWideText(u"班级名称" + QString::number(row * 7919).toStdU16String());
        auto r = saveAndCheck(book, "strings.xls", {"--cells", "3000"});
        QVERIFY(!r.isEmpty());
        QCOMPARE(errors(r), QJsonArray());
        QVERIFY(at(r, "stream/sst/records").toInt() >= 6);
        auto cells = at(r, "xlrd/sheets/0/cells").toArray();
        QCOMPARE(cells.size(), 3000);
        for (int row = 0; row < 3000; ++row)
            QCOMPARE(at(cells, QString("%1/0").arg(row)).toString(), "班级名称" + QString::number(row * 7919));
    }

    void streamSizeAroundTheCutoff_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("mini");
        // Only a stream below 4096 bytes goes to the mini stream; exactly 4096 already uses
        // ordinary sectors.
        QTest::newRow("4095 bytes") << 4095 << true;
        QTest::newRow("4096 bytes") << 4096 << false;
        QTest::newRow("just over 4096 bytes") << 4100 << false;
    }

    void streamSizeAroundTheCutoff()
    {
        QFETCH(int, size);
        QFETCH(bool, mini);
        Book book;
        Cell* cell = book.sheet(0)->cell(0, 0);
        // An empty text sizes the stream without its characters, so a narrow text of size − base
        // characters brings it to exactly size bytes: with base 3000, the 4095 row writes 1095
        // characters.
        cell->setNarrowText("");
        const size_t base = book.workbookStream().size();
        const std::string text(size - base, 'x');
        cell->setNarrowText(text);
        QCOMPARE(book.workbookStream().size(), size_t(size));
        auto r = saveAndCheck(book, "cutoff.xls");
        QVERIFY(!r.isEmpty());
        QCOMPARE(at(r, "sizes/Workbook").toInt(), size);
        // root_size and the mini FAT are nonzero only when the stream is in the mini stream.
        QCOMPARE(r["root_size"].toInt() > 0, mini);
        QCOMPARE(at(r, "header/minifat_sectors").toInt() > 0, mini);
        QCOMPARE(at(r, "xlrd/sheets/0/cells/0/0").toString(), QString::fromStdString(text));
    }

    void rewrittenStreamMovesAcrossTheCutoff()
    {
        const QString file = path("container.bin");
        CompoundFile cf;
        QVERIFY(cf.create(file.toStdString()));
        // makeStream returns 1 when it makes the stream and 0 when refused: a name differing only
        // in case from an existing one, a name with '/', and a 32-character name.
        QCOMPARE(cf.makeStream(u"Workbook"), 1);
        QCOMPARE(cf.makeStream(u"WORKBOOK"), 0);
        QCOMPARE(cf.makeStream(u"bad/name"), 0);
        QCOMPARE(cf.makeStream(std::u16string(32, u'x')), 0);
        QCOMPARE(cf.makeStream(u"Other"), 1);
        // Writing a stream that was never made fails.
        QVERIFY(!cf.writeStream(u"Missing", nullptr, 0));
        std::vector<uint8_t> other(700, 0x5A);
        QVERIFY(cf.writeStream(u"Other", other.data(), other.size()));
        // Sizes go back and forth across 4096 and end at zero, so the stream moves between mini
        // stream and ordinary sectors on rewrites.
        for (size_t size : {100, 5000, 4095, 4096, 10, 0}) {
            std::vector<uint8_t> data(size);
            // Bytes depend on both index and size, so leftovers of an earlier write would show in
            // the hex comparison.
            for (size_t i = 0; i < size; ++i)
                data[i] = uint8_t(i * 31 + size);
            QVERIFY(cf.writeStream(u"Workbook", data.data(), data.size()));
            auto r = checkWorkbook(file, {"--container-only"});
            QVERIFY2(!r.isEmpty(), qPrintable(QString::number(size)));
            QCOMPARE(at(r, "data/Workbook").toString(), QByteArray(reinterpret_cast<const char*>(data.data()), data.size()).toHex());
            QCOMPARE(at(r, "data/Other").toString(), QByteArray(700, 0x5A).toHex());
            // Only streams below 4096 bytes count, each rounded up to 64 bytes: size 100 gives (2
            // + 11) × 64 = 832, size 5000 only Other's 11 × 64 = 704.
            const int miniBytes = ((size < 4096 ? (size + 63) / 64 : 0) + (700 + 63) / 64) * 64;
            QCOMPARE(r["root_size"].toInt(), miniBytes);
        }
        cf.close();
    }

    void workbookOverSevenMegabytes()
    {
        Book book;
        Sheet& sheet = *book.sheet(0);
        for (int row = 0; row < 65535; ++row) {
            sheet.cell(row, 0)->setWideText(u"第" + QString::number(row).toStdU16String() + u"行");
            for (int col = 1; col < 7; ++col)
                sheet.cell(row, col)->setDouble(row + col / 3.0);
        }
        auto r = saveAndCheck(book, "big.xls", {"--cells", "0", "--probe", "0,65534,0", "--probe", "0,65534,6",
                                                "--probe", "0,40000,2"});
        QVERIFY(!r.isEmpty());
        QVERIFY(at(r, "sizes/Workbook").toInt() > 7 * 1024 * 1024);
        auto h = r["header"].toObject();
        // More than 109 FAT sectors need DIFAT sectors, since the header lists only 109.
        QVERIFY(h["fat_sectors"].toInt() > 109);
        QVERIFY(h["difat_sectors"].toInt() >= 1);
        // The first DIFAT sector's number must equal the count of FAT sectors.
        QCOMPARE(h["first_difat"].toInt(), h["fat_sectors"].toInt());
        QCOMPARE(errors(r), QJsonArray());
        // 65535 rows in blocks of 32 make 2048 blocks, the last one short.
        QCOMPARE(at(r, "stream/sheets/0/dbcells").toInt(), 2048);
        QCOMPARE(at(r, "xlrd/sheets/0/nrows").toInt(), 65535);
        QCOMPARE(at(r, "xlrd/sheets/0/ncols").toInt(), 7);
        auto probes = at(r, "xlrd/probes").toObject();
        QCOMPARE(at(probes, "0,65534,0/value").toString(), QString("第65534行"));
        // Column 6 holds 65534 + 6 / 3.0, which is 65536.
        QCOMPARE(at(probes, "0,65534,6/value").toDouble(), 65534 + 2.0);
        QCOMPARE(at(probes, "0,40000,2/value").toDouble(), 40000 + 2 / 3.0);
    }

    void exportCutsRowsPastTheLastSheetRow()
    {
        std::vector<std::u16string> headings{u"班级名称", u"家长登录"};
        TextTable rows;
        // 70000 rows, more than the sheet can hold under a heading row.
        for (int r = 0; r < 70000; ++r)
            rows.push_back({u"班" + QString::number(r).toStdU16String(), QString::number(r % 9).toStdU16String() + u"次"});
        const QString file = path("cut.xls");
        QVERIFY(exportStatisticsTable(file.toStdString(), headings, rows));
        auto r = checkWorkbook(file, {"--cells", "0", "--probe", "0,65535,0", "--probe", "0,0,1"});
        QVERIFY(!r.isEmpty());
        QCOMPARE(errors(r), QJsonArray());
        // The heading in row 0 and 65535 data rows fill all 65536 rows, so sheet row 65535 holds
        // data row 65534 and the other 4465 are cut.
        QCOMPARE(at(r, "xlrd/sheets/0/nrows").toInt(), 65536);
        QCOMPARE(at(r, "xlrd/probes/0,65535,0/value").toString(), QString("班65534"));
        QCOMPARE(at(r, "xlrd/probes/0,0,1/value").toString(), QString("家长登录"));
        // Rows 0 to 65536 and columns 0 to 2, both ends exclusive.
        QCOMPARE(at(r, "stream/sheets/0/dimensions").toArray(), (QJsonArray{0, 65536, 0, 2}));
    }

    void exportUsesItsTwoFonts()
    {
        const QString file = path("export.xls");
        QVERIFY(exportStatisticsTable(file, {"班级名称", "班级学号", "家长登录"},
                                      {{"全园总计", "--", "12次"}, {"大一班", "A01", "0次"}}));
        auto r = checkWorkbook(file, {"--formatting", "--probe", "0,0,0", "--probe", "0,0,2", "--probe", "0,1,0",
                                      "--probe", "0,1,1", "--probe", "0,2,2"});
        QVERIFY(!r.isEmpty());
        auto fonts = at(r, "xlrd/fonts").toArray();
        // The export's two fonts are expected at indexes 1 and 2.
        QVERIFY(fonts.size() >= 3);
        QCOMPARE(at(fonts, "1/name").toString(), QString("黑体"));
        QCOMPARE(at(fonts, "1/weight").toInt(), 900);
        QCOMPARE(at(fonts, "1/colour").toInt(), 6);
        QCOMPARE(at(fonts, "1/height").toInt(), 200);
        QCOMPARE(at(fonts, "2/name").toString(), QString("Times New Roman"));
        QCOMPARE(at(fonts, "2/weight").toInt(), 200);
        QCOMPARE(at(fonts, "2/colour").toInt(), 0);
        auto probes = at(r, "xlrd/probes").toObject();
        // Per the probes, the headings and the first column of row 1 use font 1, while row 1
        // column 1 and row 2 column 2 use font 2.
        const std::pair<const char*, int> expected[] = {{"0,0,0", 1}, {"0,0,2", 1}, {"0,1,0", 1}, {"0,1,1", 2}, {"0,2,2", 2}};
        for (auto [probe, font] : expected)
            QCOMPARE(at(probes, QString("%1/font").arg(probe)).toInt(), font);
        QCOMPARE(at(r, "xlrd/sheets/0/cells").toArray(),
                 (QJsonArray{QJsonArray{"班级名称", "班级学号", "家长登录"}, QJsonArray{"全园总计", "--", "12次"},
                             QJsonArray{"大一班", "A01", "0次"}}));
    }

    void formatManagerReusesAndNumbers()
    {
        Book book;
        FormatManager formats(book);
        std::vector<uint16_t> fontIndexes;
        for (int i = 1; i <= 5; ++i) {
            FontDescription font;
            font.name = u"字体" + QString::number(i).toStdU16String();
            fontIndexes.push_back(formats.fontIndex(font));
        }
        // Indexes run 1, 2, 3, then 5, 6: index 4 is never handed out.
        QCOMPARE(fontIndexes, (std::vector<uint16_t>{1, 2, 3, 5, 6}));
        FontDescription fourth;
        fourth.name = u"字体4";
        // A description equal to an earlier one gets its index again, and the default description
        // gets 0.
        QCOMPARE(formats.fontIndex(fourth), 5);
        QCOMPARE(formats.fontIndex(FontDescription()), 0);
        // "0.00" is found as built-in format 2; new formats count up from 164, and a repeat gets
        // its earlier number.
        QCOMPARE(formats.formatIndex(u"0.00"), 2);
        QCOMPARE(formats.formatIndex(u"0.000"), 164);
        QCOMPARE(formats.formatIndex(u"yyyy年m月"), 165);
        QCOMPARE(formats.formatIndex(u"0.000"), 164);

        CellStyle custom;
        custom.font = fourth;
        custom.numberFormat = u"0.000";
        const uint16_t xf = formats.xfIndex(custom);
        // The first custom XF is 21; the same style gets it again and a style differing only in
        // alignment gets 22.
        QCOMPARE(xf, 21);
        QCOMPARE(formats.xfIndex(custom), xf);
        CellStyle other = custom;
        other.alignment = 0x22;
        QCOMPARE(formats.xfIndex(other), 22);
        QCOMPARE(book.fonts().size(), size_t(6));
        // Only the two new number formats are stored in the book, not the built-in "0.00".
        QCOMPARE(book.formats().size(), size_t(2));

        Cell* cell = book.sheet(0)->cell(0, 0);
        cell->setDouble(3.14159);
        cell->setXFIndex(xf);
        auto r = saveAndCheck(book, "formats.xls", {"--formatting", "--probe", "0,0,0"});
        QVERIFY(!r.isEmpty());
        auto probe = at(r, "xlrd/probes/0,0,0").toObject();
        // The saved cell reads back with font 5, named 字体4, and its 0.000 format.
        QCOMPARE(probe["font"].toInt(), 5);
        QCOMPARE(at(r, "xlrd/fonts/5/name").toString(), QString("字体4"));
        QCOMPARE(probe["format"].toString(), QString("0.000"));
    }

    void cellKindsReadBack()
    {
        Book book;
        Sheet& s = *book.sheet(0);
        s.cell(0, 0)->setInteger(7);
        s.cell(0, 1)->setInteger(-123456);
        s.cell(0, 2)->setDouble(1.23);
        s.cell(0, 3)->setInteger(1 << 30);     // too wide for the compact form
        s.cell(0, 4)->setDouble(1.0 / 3);
        s.cell(0, 5)->setNarrowText("caf\xe9");
        s.cell(0, 6)->setFormula({{0x1E, 1, 0, 0x1E, 2, 0, 0x03}, 3.0}); // 1+2
        // Cells given only an XF index have no value and read as empty strings; 1/4 was never made
        // and reads as null.
        s.cell(1, 2)->setXFIndex(15);
        s.cell(1, 3)->setXFIndex(15);
        s.cell(1, 5)->setXFIndex(15);
        s.cell(2, 9)->setDouble(0.5);
        auto r = saveAndCheck(book, "kinds.xls");
        QVERIFY(!r.isEmpty());
        QCOMPARE(errors(r), QJsonArray());
        auto runs = sheetRuns(r);
        auto has = [&](int number) {
            return std::any_of(runs.begin(), runs.end(), [&](auto& run) { return run.first == number; });
        };
        // Each record kind must appear at least once; which cell produced which is not checked.
        for (int number : {kMulRK, kNumber, kLabelSST, kFormula, kMulBlank, 0x201, kRK})
            QVERIFY2(has(number), qPrintable(QString::number(number, 16)));
        auto cells = at(r, "xlrd/sheets/0/cells").toArray();
        QCOMPARE(at(cells, "0/0").toDouble(), 7.0);
        QCOMPARE(at(cells, "0/1").toDouble(), -123456.0);
        QCOMPARE(at(cells, "0/2").toDouble(), 1.23);
        QCOMPARE(at(cells, "0/3").toDouble(), double(1 << 30));
        QCOMPARE(at(cells, "0/4").toDouble(), 1.0 / 3);
        QCOMPARE(at(cells, "0/5").toString(), QString("café"));
        QCOMPARE(at(cells, "0/6").toDouble(), 3.0);
        QCOMPARE(at(cells, "1/2").toString(), QString(""));
        QCOMPARE(at(cells, "1/5").toString(), QString(""));
        QVERIFY(at(cells, "1/4").isNull());
        QCOMPARE(at(cells, "2/9").toDouble(), 0.5);
    }

    void mergedRangesSpreadOverRecords()
    {
        Book book;
        Sheet& sheet = *book.sheet(0);
        for (uint16_t i = 0; i < 1030; ++i) {
            sheet.cell(i * 2, 0)->setInteger(i);
            // Each merge joins two rows over columns 0 and 1.
            QVERIFY(sheet.merge({uint16_t(i * 2), uint16_t(i * 2 + 1), 0, 1}));
        }
        auto r = saveAndCheck(book, "merged.xls", {"--formatting", "--cells", "0"});
        QVERIFY(!r.isEmpty());
        auto runs = sheetRuns(r);
        QCOMPARE(runs[runs.size() - 3], (std::pair{kWindow2, 1}));
        // 1030 ranges at 8 bytes each are 8240 bytes, more than the 8224 a record carries, so
        // MERGEDCELLS comes twice, after WINDOW2.
        QCOMPARE(runs[runs.size() - 2], (std::pair{kMergedCells, 2}));
        QCOMPARE(at(r, "xlrd/sheets/0/merged").toInt(), 1030);
    }

    void moreSheetsOnDemand()
    {
        Book book(2);
        QCOMPARE(book.sheetCount(), 2);
        // Asking for sheet 3 of a two-sheet book adds sheets up to four; the new ones get default
        // names such as Sheet4.
        book.sheet(3)->cell(0, 0)->setWideText(u"第四页");
        book.sheet(0)->cell(0, 0)->setWideText(u"第一页");
        QCOMPARE(book.sheetCount(), 4);
        auto r = saveAndCheck(book, "sheets.xls");
        QVERIFY(!r.isEmpty());
        QCOMPARE(errors(r), QJsonArray());
        auto sheets = at(r, "xlrd/sheets").toArray();
        QCOMPARE(sheets.size(), 4);
        QCOMPARE(at(sheets, "3/name").toString(), QString("Sheet4"));
        QCOMPARE(at(sheets, "3/cells/0/0").toString(), QString("第四页"));
        QCOMPARE(at(sheets, "0/cells/0/0").toString(), QString("第一页"));
    }

    void refusedAddressesAndFailedSaves()
    {
        Book book;
        Sheet& sheet = *book.sheet(0);
        // Column 255 and row 65535 are the last accepted; column 256, row 65536, row -1 and sheet
        // -1 give nullptr.
        QVERIFY(sheet.cell(0, 255));
        QVERIFY(sheet.cell(65535, 0));
        QVERIFY(!sheet.cell(0, 256));
        QVERIFY(!sheet.cell(65536, 0));
        QVERIFY(!sheet.cell(-1, 0));
        QVERIFY(!book.sheet(-1));
        QVERIFY(!book.saveAs(path("no such folder/x.xls").toStdString()));
        QVERIFY(!exportStatisticsTable(path("no such folder/y.xls"), {"a"}, {}));
        // A closed book has no sheets and cannot save until newBook makes a fresh one.
        book.close();
        QVERIFY(!book.sheet(0));
        QVERIFY(!book.saveAs(path("closed.xls").toStdString()));
        book.newBook(1);
        QVERIFY(book.saveAs(path("reopened.xls").toStdString()));
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
