// The record classes read back what they write, and split long data the way BIFF8 wants.

#include "xls/book.h"
#include "xls/cell_records.h"
#include "xls/globals_records.h"
#include "xls/shared_string_table.h"
#include "xls/sheet_records.h"

#include <QTest>

#include <cmath>

using namespace biff;

namespace {

// Writes record, reads a fresh R from the bytes and warns when reading fails or leaves bytes over;
// written, if given, gets the byte count. The warning alone fails nothing, so callers compare the
// fields read back.
template <class R>
R roundTrip(const R& record, size_t* written = nullptr)
{
    ByteWriter out;
    record.write(out);
    if (written)
        *written = out.size();
    R back;
    ByteReader in(out.bytes());
    if (!back.read(in) || !in.atEnd())
        qWarning("record %04x did not read back", record.number());
    return back;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // compact says whether encode must accept the value: -536870912 (−2^29) fits but 536870913
    // does not, hundredths such as 1.23 and -99.99 fit, and 1/3 and pi fit no compact form.
    void rkKeepsTheValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("compact");
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("small integer") << 42.0 << true;
        QTest::newRow("negative integer") << -536870912.0 << true;
        QTest::newRow("integer too wide") << 536870913.0 << false;
        QTest::newRow("hundredths") << 1.23 << true;
        QTest::newRow("negative hundredths") << -99.99 << true;
        QTest::newRow("short binary fraction") << 0.5 << true;
        QTest::newRow("large power of two") << std::ldexp(1.0, 60) << true;
        QTest::newRow("a third") << 1.0 / 3 << false;
        QTest::newRow("pi") << 3.141592653589793 << false;
    }

    void rkKeepsTheValue()
    {
        QFETCH(double, value);
        QFETCH(bool, compact);
        uint32_t rk = 0;
        // When encode accepts, decode must return exactly the same double; a refused value's rk is
        // not checked.
        QCOMPARE(CellBlock::RK::encode(value, rk), compact);
        if (compact)
            QCOMPARE(CellBlock::RK::decode(rk), value);
    }

    void longDataGoesOnInContinueRecords()
    {
        Worksheet::MergedCells merged;
        // more than one record's worth, which the writer never produces but the class must survive
        merged.ranges.assign(1100, CellRange{1, 2, 3, 4});
        size_t written = 0;
        auto back = roundTrip(merged, &written);
        QCOMPARE(written, merged.recordSize());
        // 2 + 8 × 1100 + 4 × 2 = 8810: a 2-byte count, 8 bytes per range and two 4-byte record
        // headers, so the ranges go on in one further record.
        QCOMPARE(merged.recordSize(), 2 + 8 * 1100 + 4 * 2);
        QCOMPARE(back.ranges, merged.ranges);
    }

    void sharedStringsReadBackAcrossRecords()
    {
        Workbook::SharedStringTable sst;
        std::vector<std::u16string> texts;
        // 4000 distinct wide texts of 2 to 38 characters, then one of 12000 characters that alone
        // spans several records.
        for (int i = 0; i < 4000; ++i)
            texts.push_back(u"园" + std::u16string(i % 37, u'x') + std::u16string(1, char16_t(u'一' + i)));
        texts.push_back(std::u16string(12000, u'长'));
        for (const auto& t : texts) {
            // Each text goes in twice: totalCount counts both uses, while strings() keeps one
            // entry.
            sst.add(t, true);
            sst.add(t, true);
        }
        sst.add(u"narrow", false);
        size_t written = 0;
        auto back = roundTrip(sst, &written);
        QCOMPARE(written, sst.recordSize());
        // Splitting across records adds bytes beyond the strings' own data.
        QVERIFY(written > sst.dataSize());
        // 2 × 4001 + 1 = 8003 uses of 4002 strings.
        QCOMPARE(back.totalCount(), uint32_t(2 * texts.size() + 1));
        QCOMPARE(back.strings().size(), texts.size() + 1);
        for (size_t i = 0; i < texts.size(); ++i)
            QCOMPARE(back.strings()[i].text, texts[i]);
        QCOMPARE(back.strings().back().text, u"narrow");
        // The narrow text must keep its narrow flag after the round trip.
        QVERIFY(!back.strings().back().wide);
    }

    void fixedRecordsReadBack()
    {
        FontDescription spec;
        spec.name = u"黑体";
        spec.weight = 900;
        spec.colourIndex = 6;
        QCOMPARE(roundTrip(Workbook::Font(spec)).spec, spec);
        auto format = roundTrip(Workbook::Format(170, u"0.0%"));
        QCOMPARE(format.index, 170);
        QCOMPARE(format.format, u"0.0%");
        Workbook::BoundSheet sheet(u"Sheet1");
        sheet.position = 1234;
        QCOMPARE(roundTrip(sheet).position, 1234u);
        QCOMPARE(roundTrip(BOF(BOF::kWorksheet)).type, BOF::kWorksheet);
        Workbook::XF xf;
        xf.font = 5;
        xf.borders = {0x11111111, 0x22222222};
        QVERIFY(roundTrip(xf).sameContent(xf));
        Worksheet::Index index;
        index.dbCellPositions = {100, 2000};
        QCOMPARE(roundTrip(index).dbCellPositions, index.dbCellPositions);
        CellBlock::MulRK mulrk(3, 4);
        mulrk.items = {{15, 2}, {16, 6}};
        auto mulrkBack = roundTrip(mulrk);
        QCOMPARE(mulrkBack.items.size(), size_t(2));
        QCOMPARE(mulrkBack.items[1].xfIndex, 16);
        CellBlock::Formula formula(1, 2, 15);
        // The token bytes are not interpreted here; only that they and the number result come back
        // equal.
        formula.tokens.bytes = {0x1E, 1, 0};
        formula.setNumberResult(1);
        auto formulaBack = roundTrip(formula);
        QCOMPARE(formulaBack.tokens.bytes, formula.tokens.bytes);
        QCOMPARE(formulaBack.result, formula.result);
        QCOMPARE(roundTrip(CellBlock::Formula::String(u"结果")).text, u"结果");
    }

    void shortDataIsRefused()
    {
        const uint8_t truncated[] = {0x31, 0x00, 0x20, 0x00, 0xC8, 0x00};
        ByteReader in(truncated);
        Workbook::Font font;
        // Font::read must refuse both the truncated bytes and the otherRecord bytes, returning
        // false.
        QVERIFY(!font.read(in));
        const uint8_t otherRecord[] = {0x0A, 0x00, 0x00, 0x00};
        ByteReader eof(otherRecord);
        QVERIFY(!font.read(eof));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
