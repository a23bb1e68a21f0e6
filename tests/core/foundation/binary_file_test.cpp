/*
 * Tests that BinaryFile::Open and the FileKindProblem, CheckFileToWrite and CheckFileToRead checks
 * accept only regular files, reached directly or through a symbolic link. They refuse FIFOs,
 * devices and directories with an errno value, which SystemReason turns into a Windows-1251
 * message. The named pipes are made with mkfifo, so an open that blocked on one would hang the
 * test rather than fail it. The last test holds an exclusive flock on a second descriptor, so a
 * read open reports EWOULDBLOCK while the lock is held and succeeds once it is released.
 */
#include "foundation/binary_file.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace termika;
using termika::testing::TempDir;

TEST(BinaryFile, OnlyARegularFileOpensAndNothingWaitsForAWriter)
{
    TempDir dir;
    const auto pipe = dir / "file_1a.bas";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto mode : { BinaryFile::Mode::Read, BinaryFile::Mode::ReadWrite }) {
        BinaryFile f;
        // errno is cleared first so the checks below see only what Open set, not a value left by
        // mkfifo or by the previous pass.
        errno = 0;
        EXPECT_FALSE(f.Open(pipe, mode)); // returns at once: no writer ever comes
        EXPECT_EQ(errno, ENXIO);
        EXPECT_EQ(WinToUtf8(SystemReason(errno)), "Это не обычный файл");
    }
    BinaryFile folder;
    EXPECT_FALSE(folder.Open(dir.Path(), BinaryFile::Mode::Read));
    // A directory is reported as EISDIR, not ENXIO, so its message differs from the pipe's.
    EXPECT_EQ(errno, EISDIR);
    std::ofstream(dir / "plain.bas") << "abc";
    BinaryFile plain;
    ASSERT_TRUE(plain.Open(dir / "plain.bas", BinaryFile::Mode::Read));
    // The size is the three bytes the ofstream wrote, with no terminator.
    EXPECT_EQ(plain.Size(), 3u);
}

// The check every open and save by a file's name goes through (workbooks, text tables, pictures,
// measured points): what it may open, and the reason in words where it may not.
TEST(BinaryFile, FilesOpenedByNameMustBeRegular)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::ofstream(dir / "plain.txt") << "abc";
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "pipe", dir / "to-pipe.xlsx");
    std::filesystem::create_symlink(dir / "plain.txt", dir / "to-plain.txt");
    const struct {
        std::filesystem::path path;
        int toWrite, toRead;
        const char* writeMessage; // after "Не удалось записать файл <path>: "
    } cases[] = {
        { dir / "plain.txt", 0, 0, nullptr },
        { dir / "to-plain.txt", 0, 0, nullptr },
        { dir / "new.xlsx", 0, ENOENT, nullptr }, // to be made; nothing to read
        { dir / "pipe", ENXIO, ENXIO, "Это не обычный файл" },
        { dir / "to-pipe.xlsx", ENXIO, ENXIO, "Это не обычный файл" },
        { "/dev/null", ENXIO, ENXIO, "Это не обычный файл" },
        { dir / "folder", EISDIR, EISDIR, "Это каталог, а не файл" },
        { dir / "plain.txt" / "x", 0, ENOENT, nullptr }, // seen as missing; its writer says why
    };
    for (const auto& c : cases) {
        // FileKindProblem returns 0 where the path may be used and an errno value otherwise; the
        // second argument selects the write check.
        EXPECT_EQ(FileKindProblem(c.path, true), c.toWrite) << c.path;
        EXPECT_EQ(FileKindProblem(c.path, false), c.toRead) << c.path;
        if (!c.writeMessage) {
            EXPECT_NO_THROW(CheckFileToWrite(c.path)) << c.path;
            continue;
        }
        try {
            CheckFileToWrite(c.path);
            ADD_FAILURE() << c.path << ": accepted";
        } catch (const Error& e) {
            // The message is Windows-1251 text, so it is converted before being compared with the
            // UTF-8 literal.
            EXPECT_EQ(WinToUtf8(e.what()), "Не удалось записать файл " + c.path.string() + ": " + c.writeMessage);
        }
        try {
            CheckFileToRead(c.path);
            ADD_FAILURE() << c.path << ": accepted";
        } catch (const Error& e) {
            // Only the opening words differ between reading and writing; the reason after the
            // colon is the same, so writeMessage serves both.
            EXPECT_EQ(WinToUtf8(e.what()), "Не могу открыть файл " + c.path.string() + ": " + c.writeMessage);
        }
    }
    // None of the checks opened or replaced the pipe: it is still a FIFO after every case.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
}

TEST(BinaryFile, AFileAnotherProgramWritesIsBusy)
{
    TempDir dir;
    std::ofstream(dir / "file_1u.bas") << "abc";
    // Another program's writer holds the exclusive lock.
    const int other = ::open((dir / "file_1u.bas").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // LOCK_NB makes the test fail at once instead of blocking if the lock cannot be taken.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    BinaryFile reader;
    EXPECT_FALSE(reader.Open(dir / "file_1u.bas", BinaryFile::Mode::Read));
    // EWOULDBLOCK means Open tries a non-blocking flock of its own and does not wait for the
    // writer.
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(WinToUtf8(SystemReason(errno)), "Файл занят другой программой");
    ::close(other);
    // Closing the descriptor releases its lock, so the same object opens the file on a second try.
    EXPECT_TRUE(reader.Open(dir / "file_1u.bas", BinaryFile::Mode::Read));
    // EACCES has its own message, checked without making an unreadable file.
    EXPECT_EQ(WinToUtf8(SystemReason(EACCES)), "Отказано в доступе");
}
