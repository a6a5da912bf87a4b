/*
 * Both classes store multi-byte values low byte first. ByteWriter appends to a growing vector and
 * can patch values it has already written, for example a length that is only known after the data
 * behind it. ByteReader walks a span without copying it and tracks failure in one flag that
 * callers check once after a run of reads. f64 on both sides goes through the 64-bit integer path
 * by copying the double's bit pattern, so doubles use the same byte order as integers.
 */
#pragma once
// Little-endian byte building and reading for the workbook stream and the container.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace biff {

class ByteWriter {
public:
    std::vector<uint8_t>& bytes() { return buf_; }
    const std::vector<uint8_t>& bytes() const { return buf_; }
    size_t size() const { return buf_.size(); }
    void reserve(size_t n) { buf_.reserve(n); }

    void u8(uint8_t v) { buf_.push_back(v); }
    void u16(uint16_t v)
    {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        buf_.insert(buf_.end(), b, b + 2);
    }
    void u32(uint32_t v)
    {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        buf_.insert(buf_.end(), b, b + 4);
    }
    void u64(uint64_t v)
    {
        // The low word goes first, which keeps all 8 bytes little-endian.
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void raw(const uint8_t* data, size_t n) { buf_.insert(buf_.end(), data, data + n); }
    void fill(uint8_t v, size_t n) { buf_.insert(buf_.end(), n, v); }
    // UTF-16 code units, or their low bytes when `compressed`
    void chars(const char16_t* s, size_t n, bool compressed);

    // The patch functions write inside bytes already appended: at plus the value's width must not
    // exceed size(), so the caller reserves the place first, for example with fill.
    void putU16(size_t at, uint16_t v)
    {
        buf_[at] = uint8_t(v);
        buf_[at + 1] = uint8_t(v >> 8);
    }
    void putU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            buf_[at + i] = uint8_t(v >> (8 * i));
    }
    // data.size() bytes must already exist from at onward.
    void overwrite(size_t at, std::span<const uint8_t> data) { std::memcpy(buf_.data() + at, data.data(), data.size()); }

private:
    std::vector<uint8_t> buf_;
};

// Reads past the end yield zero and clear ok(), so a short record never reads out of bounds.
class ByteReader {
public:
    // The reader does not own the span, so the bytes it views must outlive the reader.
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    // pos_ never passes data_.size(), because a failed read stops at the end, so this subtraction
    // does not wrap.
    size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }

    uint8_t u8() { return uint8_t(take(1)); }
    uint16_t u16() { return uint16_t(take(2)); }
    uint32_t u32() { return uint32_t(take(4)); }
    uint64_t u64() { return take(8); }
    double f64()
    {
        uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::span<const uint8_t> raw(size_t n);
    std::u16string chars(size_t count, bool compressed);
    uint16_t peekU16(size_t offset = 0) const;

private:
    uint64_t take(size_t n);
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace biff
