/*
 * Writes records with their headers, splitting data longer than kMaxData over CONTINUE records,
 * and reads a record back by joining such chunks. recordSize and write agree only while writeData
 * produces exactly dataSize bytes.
 */
#include "xls/record.h"

namespace biff {

size_t beginRecord(ByteWriter& out, uint16_t number)
{
    out.u16(number);
    size_t at = out.size();
    out.u16(0);
    return at;
}

void endRecord(ByteWriter& out, size_t lengthAt)
{
    // The length counts the bytes after the 2-byte length field, so lengthAt 10 and size 26 give
    // 14.
    out.putU16(lengthAt, uint16_t(out.size() - lengthAt - 2));
}

size_t Record::recordSize() const
{
    size_t data = dataSize();
    // 8225 data bytes need one CONTINUE, so 2 headers and 8233 bytes in all; exactly 16448 bytes
    // still need only one.
    size_t continues = data > kMaxData ? (data - 1) / kMaxData : 0;
    return 4 * (1 + continues) + data;
}

void Record::write(ByteWriter& out) const
{
    size_t data = dataSize();
    if (data <= kMaxData) {
        out.u16(number_);
        out.u16(uint16_t(data));
        writeData(out);
        return;
    }
    ByteWriter body;
    body.reserve(data);
    writeData(body);
    const auto& b = body.bytes();
    for (size_t at = 0; at < b.size(); at += kMaxData) {
        size_t n = std::min(kMaxData, b.size() - at);
        out.u16(at == 0 ? number_ : kContinue);
        out.u16(uint16_t(n));
        out.raw(b.data() + at, n);
    }
}

bool Record::readBody(ByteReader& in, uint16_t number, std::vector<uint8_t>& body, std::vector<size_t>* chunkEnds)
{
    if (in.peekU16() != number || in.remaining() < 4)
        return false;
    bool first = true;
    while (first || (in.remaining() >= 4 && in.peekU16() == kContinue)) {
        first = false;
        in.u16();
        auto chunk = in.raw(in.u16());
        if (!in.ok())
            return false;
        body.insert(body.end(), chunk.begin(), chunk.end());
        if (chunkEnds)
            chunkEnds->push_back(body.size());
    }
    return true;
}

bool Record::read(ByteReader& in)
{
    std::vector<uint8_t> body;
    if (!readBody(in, number_, body))
        return false;
    ByteReader data(body);
    if (!readData(data) || !data.ok())
        return false;
    // Records that do not override dataSize then report the size read rather than the constructor
    // default.
    dataSize_ = body.size();
    return true;
}

} // namespace biff
