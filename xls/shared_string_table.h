#pragma once
// The shared string table: every distinct text of the workbook once, in first-use order.

#include "xls/record.h"
#include "xls/scopes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace biff {

class Workbook::SharedStringTable : public Record {
public:
    struct Entry {
        std::u16string text;
        bool wide; // UTF-16 characters; otherwise 8-bit
    };
    static constexpr size_t kMaxChars = 0xFFFF;

    SharedStringTable() : Record(0x00FC, 8) {}

    // Counts one more use of `text` and returns its index.
    uint32_t add(const std::u16string& text, bool wide);
    // the index of a text added before, or -1
    int64_t indexOf(const std::u16string& text) const;
    void clear();
    const std::vector<Entry>& strings() const { return strings_; }
    uint32_t totalCount() const { return total_; }

    size_t dataSize() const override;
    size_t recordSize() const override { return emit(nullptr); }
    void write(ByteWriter& out) const override { emit(&out); }
    bool read(ByteReader& in) override;

private:
    // Lays the strings out over the SST and its CONTINUE records; writes when `out` is given.
    size_t emit(ByteWriter* out) const;

    std::vector<Entry> strings_;
    std::unordered_map<std::u16string, uint32_t> index_;
    uint32_t total_ = 0;
};

// Bucket positions into the SST; written by none of our books, read for completeness.
class Workbook::ExtSST : public Record {
public:
    struct Bucket {
        uint32_t streamPosition;
        uint16_t offsetInRecord;
    };
    ExtSST() : Record(0x00FF, 2) {}
    size_t dataSize() const override { return 2 + 8 * buckets.size(); }
    uint16_t stringsPerBucket = 8;
    std::vector<Bucket> buckets;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

} // namespace biff
