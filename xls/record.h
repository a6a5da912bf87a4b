#pragma once
// A BIFF8 record: 16-bit number, 16-bit data length, data; long data goes on in CONTINUE records.

#include "xls/bytes.h"

namespace biff {

constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kEndOfFile = 0x000A;

class Record {
public:
    static constexpr size_t kMaxData = 8224;

    Record(uint16_t number, size_t defaultDataSize = 0) : number_(number), dataSize_(defaultDataSize) {}
    virtual ~Record() = default;

    uint16_t number() const { return number_; }
    virtual size_t dataSize() const { return dataSize_; }
    // bytes in the stream, CONTINUE records included
    virtual size_t recordSize() const;
    virtual void write(ByteWriter& out) const;
    // Reads this record (and its CONTINUE records) at the reader's position; false when the
    // number differs or the data is short.
    virtual bool read(ByteReader& in);

protected:
    virtual void writeData(ByteWriter&) const {}
    virtual bool readData(ByteReader&) { return true; }
    // the record's data with its CONTINUE records joined; `chunkEnds` gets each record's end
    static bool readBody(ByteReader& in, uint16_t number, std::vector<uint8_t>& body,
                         std::vector<size_t>* chunkEnds = nullptr);

    uint16_t number_;
    size_t dataSize_;
};

// Appends the header of a record whose data follows; returns where its length field is.
size_t beginRecord(ByteWriter& out, uint16_t number);
void endRecord(ByteWriter& out, size_t lengthAt);

} // namespace biff
