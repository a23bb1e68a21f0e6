#pragma once
// A file opened for one operation and closed on every path. Readers take a shared advisory lock
// and writers an exclusive one, so no copy of the program writes a file another copy reads.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace termika {

class BinaryFile {
public:
    enum class Mode { Read, ReadWrite };

    BinaryFile() = default;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    //! Opens an existing file; false (errno set) when it cannot be opened or locked.
    bool Open(const std::filesystem::path& path, Mode mode);
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }
    void Close();

    //! Reads up to buffer.size() bytes at offset; returns how many were read (fewer at the end).
    std::size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) const;
    //! Writes all bytes at offset; throws Error on failure.
    void WriteAt(uint64_t offset, std::span<const uint8_t> data) const;
    uint64_t Size() const;
    //! Flushes written data to the device; throws Error on failure.
    void Sync() const;

private:
    [[noreturn]] void Fail(const char* what, int err) const;

    int fd_ = -1;
    std::filesystem::path path_;
};

} // namespace termika
