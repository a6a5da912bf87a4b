#pragma once
// The BIFF8 string: a character count (8 or 16 bits), an option byte, the characters.

#include "xls/bytes.h"

#include <string>

namespace biff {

// Characters that all fit in 8 bits are stored compressed.
bool fitsEightBits(const std::u16string& s);
// what the count field can hold; a longer text is cut there rather than left with a wrapped count
size_t storedLength(const std::u16string& s, int countBytes);
size_t unicodeStringSize(const std::u16string& s, int countBytes);
void writeUnicodeString(ByteWriter& out, const std::u16string& s, int countBytes);
std::u16string readUnicodeString(ByteReader& in, int countBytes);

} // namespace biff
