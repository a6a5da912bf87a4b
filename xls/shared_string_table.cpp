/*
 * Keeps the workbook's shared strings, counts every use, and lays the strings out over an SST
 * record and as many CONTINUE records as they need. emit serves both sizing and writing, so
 * recordSize matches the bytes write produces. read joins the chunks but keeps where each one
 * ended, because a string cut at a chunk end carries a fresh option byte there.
 */
#include "xls/shared_string_table.h"

#include <algorithm>

namespace biff {

uint32_t Workbook::SharedStringTable::add(const std::u16string& text, bool wide)
{
    // The count goes up before the duplicate check, so total_ counts uses while strings_ holds
    // only distinct texts; a repeated add keeps the wide flag of the first.
    ++total_;
    if (auto it = index_.find(text); it != index_.end())
        return it->second;
    uint32_t index = uint32_t(strings_.size());
    index_.emplace(text, index);
    strings_.push_back({text, wide});
    return index;
}

int64_t Workbook::SharedStringTable::indexOf(const std::u16string& text) const
{
    auto it = index_.find(text);
    return it == index_.end() ? -1 : int64_t(it->second);
}

void Workbook::SharedStringTable::clear()
{
    strings_.clear();
    index_.clear();
    total_ = 0;
}

size_t Workbook::SharedStringTable::dataSize() const
{
    size_t n = 8;
    for (const auto& s : strings_)
        n += 3 + std::min(s.text.size(), kMaxChars) * (s.wide ? 2 : 1);
    return n;
}

size_t Workbook::SharedStringTable::emit(ByteWriter* out) const
{
    size_t written = 0;
    size_t room = 0;
    size_t lengthAt = 0;
    auto open = [&](uint16_t number) {
        if (out) {
            // Closes the previous record's length before opening the next; on the first call
            // nothing has been written, so nothing is closed.
            if (written)
                endRecord(*out, lengthAt);
            lengthAt = beginRecord(*out, number);
        }
        written += 4;
        room = kMaxData;
    };
    open(number_);
    if (out) {
        out->u32(total_);
        out->u32(uint32_t(strings_.size()));
    }
    written += 8;
    room -= 8;
    for (const auto& s : strings_) {
        size_t charSize = s.wide ? 2 : 1;
        size_t count = std::min(s.text.size(), kMaxChars);
        uint8_t options = s.wide ? 1 : 0;
        // the header and at least one character stay together
        if (room < 3 + (count ? charSize : 0))
            open(kContinue);
        if (out) {
            out->u16(uint16_t(count));
            out->u8(options);
        }
        written += 3;
        room -= 3;
        size_t done = 0;
        while (done < count) {
            // With room 1, a wide string fits no character and goes on in a CONTINUE, whose 8223
            // bytes after the option byte hold 4111 characters.
            size_t fit = room / charSize;
            if (fit == 0) {
                // the characters go on after a repeated option byte
                open(kContinue);
                if (out)
                    out->u8(options);
                written += 1;
                room -= 1;
                continue;
            }
            size_t n = std::min(fit, count - done);
            if (out)
                out->chars(s.text.data() + done, n, !s.wide);
            written += n * charSize;
            room -= n * charSize;
            done += n;
        }
    }
    if (out)
        endRecord(*out, lengthAt);
    return written;
}

bool Workbook::SharedStringTable::read(ByteReader& in)
{
    std::vector<uint8_t> body;
    std::vector<size_t> chunkEnds;
    if (!readBody(in, number_, body, &chunkEnds))
        return false;
    clear();
    ByteReader data(body);
    uint32_t total = data.u32();
    uint32_t unique = data.u32();
    auto atBoundary = [&] { return std::binary_search(chunkEnds.begin(), chunkEnds.end(), data.pos()); };
    auto chunkEnd = [&] { return *std::upper_bound(chunkEnds.begin(), chunkEnds.end(), data.pos()); };
    for (uint32_t i = 0; i < unique && data.ok(); ++i) {
        size_t count = data.u16();
        uint8_t options = data.u8();
        size_t runs = (options & 0x08) ? data.u16() : 0;
        size_t extra = (options & 0x04) ? data.u32() : 0;
        std::u16string text;
        while (text.size() < count && data.ok() && !data.atEnd()) {
            // characters that go on in the next record start with their option byte again
            if (atBoundary())
                options = data.u8();
            bool compressed = (options & 1) == 0;
            // Reads no further than the end of the current chunk, so the next boundary is seen,
            // and each pass asks for at least one character.
            size_t avail = data.atEnd() ? 1 : (chunkEnd() - data.pos()) / (compressed ? 1 : 2);
            text += data.chars(std::min(std::max<size_t>(avail, 1), count - text.size()), compressed);
        }
        if (text.size() < count)
            return false;
        // Skips the formatting runs, 4 bytes each, and the extended data, whose sizes came from
        // the flag bits read above.
        data.raw(4 * runs + extra);
        // a read table keeps its own order and repeats, so that LABELSST indexes stay right
        index_.try_emplace(text, uint32_t(strings_.size()));
        // The wide flag follows the last option byte read for this string.
        strings_.push_back({std::move(text), (options & 1) != 0});
    }
    total_ = total;
    return data.ok();
}

void Workbook::ExtSST::writeData(ByteWriter& out) const
{
    out.u16(stringsPerBucket);
    for (const auto& b : buckets) {
        out.u32(b.streamPosition);
        out.u16(b.offsetInRecord);
        out.u16(0);
    }
}

bool Workbook::ExtSST::readData(ByteReader& in)
{
    stringsPerBucket = in.u16();
    buckets.clear();
    while (in.remaining() >= 8) {
        Bucket b{in.u32(), in.u16()};
        in.u16();
        buckets.push_back(b);
    }
    return in.ok();
}

} // namespace biff
