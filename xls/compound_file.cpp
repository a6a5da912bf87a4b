/*
 * Builds a compound file whose streams all sit directly under the root entry, and rewrites the
 * whole file from memory after every change. create truncates the file, makeStream registers a
 * name and writeStream replaces that stream's data; each of them ends in flush, which writes what
 * image() lays out from scratch. image places the FAT sectors first, then the DIFAT, directory,
 * mini FAT, mini stream and the large streams, each as one contiguous run, and fills in the tables
 * and the header last. A stream smaller than kMiniStreamCutoff goes into the mini stream, and the
 * rest take whole sectors.
 */
#include "xls/compound_file.h"

#include "xls/bytes.h"

#include <algorithm>
#include <numeric>

namespace biff {

namespace {

constexpr size_t kEntrySize = 128;
constexpr size_t kHeaderDifatEntries = 109;
// Sector numbers are 4 bytes wide, so one FAT or mini FAT sector holds kSectorSize / 4 entries.
constexpr size_t kIdsPerSector = CompoundFile::kSectorSize / 4;
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

size_t sectorsFor(size_t bytes, size_t sectorSize)
{
    // Rounds up, so 513 bytes in 512-byte sectors need 2, and 0 bytes need 0.
    return (bytes + sectorSize - 1) / sectorSize;
}

char16_t upper(char16_t c)
{
    // Only a to z are folded, so case differences in other letters still count.
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Sibling order of the directory: shorter names first, then by upper-cased characters.
bool entryLess(const std::u16string& a, const std::u16string& b)
{
    // Example: "Zeta" sorts before "Alpha" because it is shorter, while "abc" and "ABC" compare
    // equal.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return upper(a[i]) < upper(b[i]);
    return false;
}

bool sameName(const std::u16string& a, const std::u16string& b)
{
    // Names that differ only in the case of a to z count as the same, which is how makeStream
    // checks for duplicates.
    return !entryLess(a, b) && !entryLess(b, a);
}

struct Entry {
    std::u16string name;
    uint8_t type = 0; // 0 unused, 2 stream, 5 root
    uint32_t left = CompoundFile::kNoStream, right = CompoundFile::kNoStream, child = CompoundFile::kNoStream;
    uint32_t start = 0;
    uint32_t size = 0;
};

// Balanced binary tree over the sorted siblings; returns the subtree's top entry.
uint32_t linkSiblings(std::vector<Entry>& entries, const std::vector<uint32_t>& sorted, size_t from, size_t to)
{
    // An empty range [from, to) means there is no entry on this side.
    if (from >= to)
        return CompoundFile::kNoStream;
    // The middle element becomes the subtree's top, so sorted A, B, C gives B with A on the left
    // and C on the right, and the depth stays about log2 n.
    size_t mid = (from + to) / 2;
    Entry& e = entries[sorted[mid]];
    e.left = linkSiblings(entries, sorted, from, mid);
    e.right = linkSiblings(entries, sorted, mid + 1, to);
    return sorted[mid];
}

void writeEntry(ByteWriter& out, size_t at, const Entry& e)
{
    // The name is written as UTF-16 code units. The rest of the 64-byte field keeps the zeros from
    // the buffer's resize, which supplies the terminator.
    for (size_t i = 0; i < e.name.size(); ++i)
        out.putU16(at + 2 * i, e.name[i]);
    // The length is in bytes and includes the terminator, so "Workbook" gives 2 * 9 = 18; unused
    // entries get 0.
    out.putU16(at + 64, e.type ? uint16_t(2 * (e.name.size() + 1)) : 0);
    out.bytes()[at + 66] = e.type;
    out.bytes()[at + 67] = e.type ? 1 : 0; // black
    out.putU32(at + 68, e.left);
    out.putU32(at + 72, e.right);
    out.putU32(at + 76, e.child);
    out.putU32(at + 116, e.start);
    out.putU32(at + 120, e.size);
}

} // namespace

bool CompoundFile::create(const std::filesystem::path& path)
{
    close();
    path_ = path;
    streams_.clear();
    file_.open(path_, std::ios::binary | std::ios::trunc);
    // Writing the empty image at once leaves a complete container on disk even if no stream is
    // ever added.
    return file_.is_open() && flush();
}

int CompoundFile::makeStream(const std::u16string& name)
{
    // The 31-unit limit lets the name plus its terminator fit the 64-byte name field.
    if (!file_.is_open() || name.empty() || name.size() > 31
        || name.find_first_of(u"/\\:!") != std::u16string::npos)
        return 0;
    for (const auto& s : streams_)
        if (sameName(s.name, name))
            return 0;
    streams_.push_back({name, {}});
    return flush() ? 1 : 0;
}

bool CompoundFile::writeStream(const std::u16string& name, const uint8_t* bytes, size_t length)
{
    // the directory keeps a 32-bit size in version 3
    if (!file_.is_open() || length > 0xFFFFFFFFu)
        return false;
    for (auto& s : streams_) {
        // This lookup is exact, unlike makeStream's case-folded duplicate check, so the name must
        // be spelled as it was created.
        if (s.name == name) {
            s.data.assign(bytes, bytes + length);
            return flush();
        }
    }
    return false;
}

void CompoundFile::close()
{
    if (file_.is_open())
        file_.close();
    streams_.clear();
}

bool CompoundFile::flush()
{
    auto bytes = image();
    file_.close();
    // The file is rewritten from the start each time, so the cost of every write grows with
    // everything already stored.
    file_.open(path_, std::ios::binary | std::ios::trunc);
    file_.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file_.flush();
    return file_.good();
}

std::vector<uint8_t> CompoundFile::image() const
{
    const size_t n = streams_.size();
    std::vector<bool> inMini(n);
    size_t miniSectors = 0, regularSectors = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t size = streams_[i].data.size();
        // Each stream goes wholly into the mini stream or wholly into regular sectors; an empty
        // stream counts on the mini side with zero sectors.
        inMini[i] = size < kMiniStreamCutoff;
        (inMini[i] ? miniSectors : regularSectors) += sectorsFor(size, inMini[i] ? kMiniSectorSize : kSectorSize);
    }
    // The mini stream is itself stored in regular sectors, enough of them to hold all mini sectors
    // back to back.
    const size_t miniStreamSectors = sectorsFor(miniSectors * kMiniSectorSize, kSectorSize);
    const size_t miniFatSectors = sectorsFor(miniSectors, kIdsPerSector);
    // One more entry is counted for the root. With four 128-byte entries per 512-byte sector,
    // three streams and the root fill exactly one sector.
    const size_t dirSectors = sectorsFor((n + 1) * kEntrySize, kSectorSize);
    const size_t dataSectors = dirSectors + miniFatSectors + miniStreamSectors + regularSectors;

    // the FAT has to cover itself and the DIFAT sectors that list it
    size_t fatSectors = 1, difatSectors = 0;
    // Repeats until the counts stop changing. With 200 data sectors, 1 FAT sector gives
    // ceil(201/128) = 2, and 2 gives ceil(202/128) = 2 again, so it settles on 2 FAT sectors and
    // no DIFAT sectors.
    for (;;) {
        size_t fat = sectorsFor(fatSectors + difatSectors + dataSectors, kIdsPerSector);
        size_t difat = fat > kHeaderDifatEntries ? sectorsFor(fat - kHeaderDifatEntries, kIdsPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const uint32_t difatStart = uint32_t(fatSectors);
    const uint32_t dirStart = uint32_t(difatStart + difatSectors);
    const uint32_t miniFatStart = uint32_t(dirStart + dirSectors);
    const uint32_t miniStreamStart = uint32_t(miniFatStart + miniFatSectors);
    uint32_t nextRegular = uint32_t(miniStreamStart + miniStreamSectors);
    const size_t totalSectors = nextRegular + regularSectors;

    std::vector<uint32_t> fat(fatSectors * kIdsPerSector, kFreeSector);
    std::vector<uint32_t> miniFat(miniFatSectors * kIdsPerSector, kFreeSector);
    // Links count consecutive entries from start: start 5 and count 3 give 5 to 6, 6 to 7, and 7
    // to end of chain.
    auto chain = [](std::vector<uint32_t>& table, uint32_t start, size_t count) {
        for (size_t i = 0; i < count; ++i)
            table[start + i] = i + 1 < count ? uint32_t(start + i + 1) : kEndOfChain;
    };
    // The FAT occupies sectors 0 onward, which is what lets the header and DIFAT list FAT sector i
    // simply as i.
    std::fill_n(fat.begin(), fatSectors, kFatSector);
    std::fill_n(fat.begin() + difatStart, difatSectors, kDifatSector);
    chain(fat, dirStart, dirSectors);
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, miniStreamStart, miniStreamSectors);

    ByteWriter out;
    // The extra sector's worth of bytes is the header. The buffer starts zeroed, which pads the
    // last sector of every stream.
    out.bytes().resize((1 + totalSectors) * kSectorSize);
    // Sector numbers count from after the header, so sector 0 starts at byte 512.
    auto sectorAt = [](size_t sector) { return (sector + 1) * kSectorSize; };

    std::vector<Entry> entries(1 + n);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    // The root entry owns the mini stream; when there is no mini data it has no chain.
    entries[0].start = miniSectors ? miniStreamStart : kEndOfChain;
    entries[0].size = uint32_t(miniSectors * kMiniSectorSize);
    uint32_t nextMini = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& data = streams_[i].data;
        Entry& e = entries[1 + i];
        e.name = streams_[i].name;
        e.type = 2;
        e.size = uint32_t(data.size());
        // An empty stream keeps end of chain as its start and takes no sector.
        e.start = kEndOfChain;
        if (data.empty())
            continue;
        if (inMini[i]) {
            size_t count = sectorsFor(data.size(), kMiniSectorSize);
            e.start = nextMini;
            chain(miniFat, nextMini, count);
            std::copy(data.begin(), data.end(),
                      out.bytes().begin() + sectorAt(miniStreamStart) + nextMini * kMiniSectorSize);
            nextMini += uint32_t(count);
        } else {
            size_t count = sectorsFor(data.size(), kSectorSize);
            e.start = nextRegular;
            chain(fat, nextRegular, count);
            std::copy(data.begin(), data.end(), out.bytes().begin() + sectorAt(nextRegular));
            nextRegular += uint32_t(count);
        }
    }
    std::vector<uint32_t> sorted(n);
    // The siblings are directory indices 1 to n; entry 0 is the root, the parent of every stream,
    // and is not one of them.
    std::iota(sorted.begin(), sorted.end(), 1u);
    std::sort(sorted.begin(), sorted.end(),
              [&](uint32_t a, uint32_t b) { return entryLess(entries[a].name, entries[b].name); });
    entries[0].child = linkSiblings(entries, sorted, 0, n);
    for (size_t i = 0; i < dirSectors * (kSectorSize / kEntrySize); ++i)
        writeEntry(out, sectorAt(dirStart) + i * kEntrySize, i < entries.size() ? entries[i] : Entry{});

    for (size_t i = 0; i < fat.size(); ++i)
        out.putU32(sectorAt(0) + 4 * i, fat[i]);
    for (size_t i = 0; i < miniFat.size(); ++i)
        out.putU32(sectorAt(miniFatStart) + 4 * i, miniFat[i]);

    // header
    std::copy(std::begin(kSignature), std::end(kSignature), out.bytes().begin());
    out.putU16(24, 0x003B);
    out.putU16(26, 3);
    out.putU16(28, 0xFFFE);
    out.putU16(30, 9);
    out.putU16(32, 6);
    out.putU32(44, uint32_t(fatSectors));
    out.putU32(48, dirStart);
    out.putU32(56, uint32_t(kMiniStreamCutoff));
    out.putU32(60, miniFatSectors ? miniFatStart : kEndOfChain);
    out.putU32(64, uint32_t(miniFatSectors));
    out.putU32(68, difatSectors ? difatStart : kEndOfChain);
    out.putU32(72, uint32_t(difatSectors));
    for (size_t i = 0; i < kHeaderDifatEntries; ++i)
        out.putU32(76 + 4 * i, i < fatSectors ? uint32_t(i) : kFreeSector);

    // the FAT sectors the header has no room for, 127 to a DIFAT sector and a link to the next
    for (size_t d = 0; d < difatSectors; ++d) {
        size_t at = sectorAt(difatStart + d);
        for (size_t k = 0; k < kIdsPerSector - 1; ++k) {
            size_t fatIndex = kHeaderDifatEntries + d * (kIdsPerSector - 1) + k;
            out.putU32(at + 4 * k, fatIndex < fatSectors ? uint32_t(fatIndex) : kFreeSector);
        }
        // The last slot of each DIFAT sector links to the next one, or ends the chain in the last
        // sector.
        out.putU32(at + 4 * (kIdsPerSector - 1), d + 1 < difatSectors ? uint32_t(difatStart + d + 1) : kEndOfChain);
    }
    return std::move(out.bytes());
}

} // namespace biff
