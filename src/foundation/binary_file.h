#pragma once
// A file opened for one operation and closed on every path. Readers take a shared advisory lock
// and writers an exclusive one, so no copy of the program writes a file another copy reads.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace termika {

//! Why a file operation failed, in words for the user (Windows-1251): "Отказано в доступе",
//! "Файл занят другой программой", … ; the C library's text for a cause without words of ours.
std::string SystemReason(int err);
//! "Ошибка при обращении к файлу " with the file's full path, and the reason of `err` unless it is
//! 0 (the file opened but is short or damaged).
std::string FileAccessMessage(const std::filesystem::path& file, int err = 0);

//! Whether a file at `path` may be opened by path (QFile, fopen, a library's writer) without the
//! risk of blocking in open() or reading without end: 0 for a regular file (a link to one too) and,
//! when `mayBeMissing`, for nothing there yet; else the errno that says why not: EISDIR for a
//! folder, ENXIO for a named pipe, a device or a socket, that of the failed look (ENOENT, EACCES).
int FileKindProblem(const std::filesystem::path& path, bool mayBeMissing);
//! Throws Error "Не удалось записать файл …: reason" unless a file may be written at `path`.
void CheckFileToWrite(const std::filesystem::path& path);
//! Throws Error "Не могу открыть файл …: reason" unless `path` is a regular file to read.
void CheckFileToRead(const std::filesystem::path& path);

class BinaryFile {
public:
    enum class Mode { Read, ReadWrite };

    BinaryFile() = default;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    //! Opens an existing regular file; false (errno set) when it cannot be opened or locked. A
    //! directory gives EISDIR, anything else that is no regular file (a named pipe, a device)
    //! ENXIO, without waiting for a writer; a lock held by another program EWOULDBLOCK.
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
