/*
 * Reads and writes a length-prefixed text: a 1- or 2-byte count, an option byte whose low bit
 * marks two bytes per character, then the characters. A text whose characters are all below 0x100
 * is written one byte per character.
 */
#include "xls/unicode_string.h"

#include <algorithm>

namespace biff {

bool fitsEightBits(const std::u16string& s)
{
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

size_t storedLength(const std::u16string& s, int countBytes)
{
    return std::min<size_t>(s.size(), countBytes == 1 ? 0xFF : 0xFFFF);
}

size_t unicodeStringSize(const std::u16string& s, int countBytes)
{
    // For example, "abc" with a 2-byte count takes 2 + 1 + 3 = 6 bytes, and 6 + 3 = 9 bytes if it
    // holds any character of 0x100 or above.
    return countBytes + 1 + storedLength(s, countBytes) * (fitsEightBits(s) ? 1 : 2);
}

void writeUnicodeString(ByteWriter& out, const std::u16string& s, int countBytes)
{
    bool compressed = fitsEightBits(s);
    size_t n = storedLength(s, countBytes);
    if (countBytes == 1)
        out.u8(uint8_t(n));
    else
        out.u16(uint16_t(n));
    out.u8(compressed ? 0 : 1);
    out.chars(s.data(), n, compressed);
}

std::u16string readUnicodeString(ByteReader& in, int countBytes)
{
    size_t count = countBytes == 1 ? in.u8() : in.u16();
    uint8_t options = in.u8();
    return in.chars(count, (options & 1) == 0);
}

} // namespace biff
