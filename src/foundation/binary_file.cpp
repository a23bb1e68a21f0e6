/*
 * Wraps a POSIX descriptor that lives from Open until Close or destruction and holds an flock
 * lock, which closing the descriptor releases. Reads and writes use positioned pread/pwrite loops.
 * Any failure after opening becomes an Error naming the operation and the path. The free functions
 * check what lies at a path before other code opens it by name, and SystemReason gives the user's
 * words for an errno.
 */
#include "foundation/binary_file.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace termika {

// The source is left holding −1, so its destructor closes nothing.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : fd_(other.fd_)
    , path_(std::move(other.path_))
{
    other.fd_ = -1;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    // Without the self-check, Close would shut the very descriptor about to be taken over.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

BinaryFile::~BinaryFile() { Close(); }

bool BinaryFile::Open(const std::filesystem::path& path, Mode mode)
{
    // Reopening drops the previous file and its lock first.
    Close();
    // Opened without blocking, so that a named pipe in a file's place cannot hold the program.
    const int fd = ::open(path.c_str(), (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    // errno is set after close, so the caller sees EISDIR or ENXIO rather than what close left
    // there.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool directory = S_ISDIR(st.st_mode);
        ::close(fd);
        errno = directory ? EISDIR : ENXIO;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, and errno is saved across
    // close so that code survives.
    if (::flock(fd, (mode == Mode::Read ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

void BinaryFile::Close()
{
    if (fd_ >= 0) {
        ::close(fd_); // closing releases the lock
        fd_ = -1;
    }
}

std::size_t BinaryFile::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const
{
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop resumes at done. EINTR is retried, and
    // 0 means end of file, which leaves a short count: 100 bytes asked at offset 950 of a
    // 1000-byte file read 50.
    while (done < buffer.size()) {
        const ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("read", errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void BinaryFile::WriteAt(uint64_t offset, std::span<const uint8_t> data) const
{
    std::size_t done = 0;
    // Loops until every byte is written, retrying on EINTR.
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("write", errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

uint64_t BinaryFile::Size() const
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        Fail("stat", errno);
    return static_cast<uint64_t>(st.st_size);
}

void BinaryFile::Sync() const
{
    if (::fdatasync(fd_) != 0)
        Fail("sync", errno);
}

void BinaryFile::Fail(const char* what, int err) const
{
    // The path goes through PathForMessage, so a path the code page cannot hold still yields a
    // message.
    throw Error(W("Ошибка ввода-вывода (") + what + W(") в файле ") + PathForMessage(path_.string()) + ": "
        + SystemReason(err));
}

std::string FileAccessMessage(const std::filesystem::path& file, int err)
{
    return W("Ошибка при обращении к файлу ") + PathForMessage(file.string()) + (err ? ": " + SystemReason(err) : std::string());
}

int FileKindProblem(const std::filesystem::path& path, bool mayBeMissing)
{
    std::error_code ec;
    // This overload reports errors in ec instead of throwing. not_found is tested before ec, so a
    // missing path gives 0 or ENOENT whatever ec holds. status follows symbolic links.
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return mayBeMissing ? 0 : ENOENT;
    if (ec)
        return ec.value();
    if (std::filesystem::is_regular_file(status))
        return 0;
    return std::filesystem::is_directory(status) ? EISDIR : ENXIO;
}

void CheckFileToWrite(const std::filesystem::path& path)
{
    // A missing file is allowed here, since writing creates it.
    if (const int err = FileKindProblem(path, true))
        throw Error(W("Не удалось записать файл ") + PathForMessage(path.string()) + ": " + SystemReason(err));
}

void CheckFileToRead(const std::filesystem::path& path)
{
    if (const int err = FileKindProblem(path, false))
        throw Error(W("Не могу открыть файл ") + PathForMessage(path.string()) + ": " + SystemReason(err));
}

std::string SystemReason(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return W("Отказано в доступе");
    case ENOENT:
        return W("Нет такого файла");
    case EISDIR:
        return W("Это каталог, а не файл");
    case ENXIO:
        return W("Это не обычный файл");
    case EWOULDBLOCK:
        return W("Файл занят другой программой");
    case ENOSPC:
        return W("Нет места на диске");
    case EDQUOT:
        return W("Превышена дисковая квота");
    case EROFS:
        return W("Файловая система только для чтения");
    case ENOTDIR:
        return W("Часть пути - не каталог");
    case EMFILE:
    case ENFILE:
        return W("Открыто слишком много файлов");
    case EIO:
        return W("Ошибка ввода-вывода");
    default:
        return std::strerror(err);
    }
}

} // namespace termika
