/*
 * Holds the out-of-line parts of ByteWriter and ByteReader: character runs in either width and the
 * bounds-checked reads.
 */
#include "xls/bytes.h"

namespace biff {

void ByteWriter::chars(const char16_t* s, size_t n, bool compressed)
{
    size_t at = buf_.size();
    buf_.resize(at + (compressed ? n : 2 * n));
    uint8_t* out = buf_.data() + at;
    for (size_t i = 0; i < n; ++i) {
        *out++ = uint8_t(s[i]);
        if (!compressed)
            *out++ = uint8_t(s[i] >> 8);
    }
}

uint64_t ByteReader::take(size_t n)
{
    // On a short read the position jumps to the end, so every later read fails too.
    if (remaining() < n) {
        ok_ = false;
        pos_ = data_.size();
        return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= uint64_t(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
}

std::span<const uint8_t> ByteReader::raw(size_t n)
{
    if (remaining() < n) {
        ok_ = false;
        pos_ = data_.size();
        return {};
    }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
}

std::u16string ByteReader::chars(size_t count, bool compressed)
{
    std::u16string s;
    auto bytes = raw(compressed ? count : 2 * count);
    if (!ok_)
        return s;
    s.resize(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = compressed ? char16_t(bytes[i]) : char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

uint16_t ByteReader::peekU16(size_t offset) const
{
    size_t at = pos_ + offset;
    // Unlike the other reads, peeking past the end returns 0 without clearing ok().
    if (at + 2 > data_.size())
        return 0;
    return uint16_t(data_[at] | (data_[at + 1] << 8));
}

} // namespace biff
