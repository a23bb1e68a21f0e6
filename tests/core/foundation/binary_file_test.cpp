#include "foundation/binary_file.h"

#include "fixture_db.h"
#include "foundation/codepage.h"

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
        errno = 0;
        EXPECT_FALSE(f.Open(pipe, mode)); // returns at once: no writer ever comes
        EXPECT_EQ(errno, ENXIO);
        EXPECT_EQ(WinToUtf8(SystemReason(errno)), "Это не обычный файл");
    }
    BinaryFile folder;
    EXPECT_FALSE(folder.Open(dir.Path(), BinaryFile::Mode::Read));
    EXPECT_EQ(errno, EISDIR);
    std::ofstream(dir / "plain.bas") << "abc";
    BinaryFile plain;
    ASSERT_TRUE(plain.Open(dir / "plain.bas", BinaryFile::Mode::Read));
    EXPECT_EQ(plain.Size(), 3u);
}

TEST(BinaryFile, AFileAnotherProgramWritesIsBusy)
{
    TempDir dir;
    std::ofstream(dir / "file_1u.bas") << "abc";
    // Another program's writer holds the exclusive lock.
    const int other = ::open((dir / "file_1u.bas").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    BinaryFile reader;
    EXPECT_FALSE(reader.Open(dir / "file_1u.bas", BinaryFile::Mode::Read));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(WinToUtf8(SystemReason(errno)), "Файл занят другой программой");
    ::close(other);
    EXPECT_TRUE(reader.Open(dir / "file_1u.bas", BinaryFile::Mode::Read));
    EXPECT_EQ(WinToUtf8(SystemReason(EACCES)), "Отказано в доступе");
}
