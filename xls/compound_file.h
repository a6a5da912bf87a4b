#pragma once
// Writer of a version-3 compound file (512-byte sectors) holding streams under its root.
// Each write lays the whole container out again, so a stream that grows past the mini-stream
// cutoff moves into regular sectors and back.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace biff {

class CompoundFile {
public:
    static constexpr uint32_t kFreeSector = 0xFFFFFFFF;
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr uint32_t kFatSector = 0xFFFFFFFD;
    static constexpr uint32_t kDifatSector = 0xFFFFFFFC;
    static constexpr uint32_t kNoStream = 0xFFFFFFFF;
    static constexpr size_t kSectorSize = 512;
    static constexpr size_t kMiniSectorSize = 64;
    static constexpr size_t kMiniStreamCutoff = 4096;

    CompoundFile() = default;
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    ~CompoundFile() { close(); }

    // Creates (or truncates) the file and writes an empty container to it.
    bool create(const std::filesystem::path& path);
    // 1 when the stream was added; 0 for a name that is taken, too long or not allowed.
    int makeStream(const std::u16string& name);
    bool writeStream(const std::u16string& name, const uint8_t* bytes, size_t length);
    void close();

    // The whole container as it would be written now.
    std::vector<uint8_t> image() const;

private:
    struct Stream {
        std::u16string name;
        std::vector<uint8_t> data;
    };
    bool flush();

    std::filesystem::path path_;
    std::ofstream file_;
    std::vector<Stream> streams_;
};

} // namespace biff
