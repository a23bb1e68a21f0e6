/*
 * Checks the Windows-1251, code page 866 and UTF-8 conversions byte by byte against iconv from the
 * C library. It also checks that text Windows-1251 cannot hold, and ill-formed UTF-8, raise Error
 * instead of being altered. PathForMessage is expected not to throw and replaces what it cannot
 * convert.
 */
#include "foundation/codepage.h"

#include "foundation/errors.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace termika;

namespace {

// Converts one byte with the C library's converter, as an independent reference.
std::string IconvByte(const char* from, unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-8", from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = { static_cast<char>(byte) };
    char out[8] = {};
    char* pin = in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    // A failed conversion gives an empty string, so a byte iconv rejects can match only an empty
    // WinToUtf8 result.
    if (r == static_cast<size_t>(-1))
        return {};
    // Only the bytes written are kept: outLeft counts the unused part of the eight.
    return std::string(out, sizeof out - outLeft);
}

} // namespace

TEST(Codepage, EveryWindows1251ByteMatchesTheCLibraryAndRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        const std::string win(1, static_cast<char>(b));
        const std::string utf8 = WinToUtf8(win);
        if (b != 0x98) // undefined in the code page; kept as U+0098 for round trips
            EXPECT_EQ(utf8, IconvByte("CP1251", static_cast<unsigned char>(b))) << "byte " << b;
        // Every one of the 256 bytes must come back unchanged, the skipped comparison included.
        EXPECT_EQ(Utf8ToWin(utf8), win) << "byte " << b;
    }
}

TEST(Codepage, RussianTextConvertsBothWays)
{
    const std::string win = Utf8ToWin("Ёлка, ёж, °C, №5");
    EXPECT_EQ(win, "\xA8\xEB\xEA\xE0, \xB8\xE6, \xB0" "C, \xB9" "5");
    EXPECT_EQ(WinToUtf8(win), "Ёлка, ёж, °C, №5");
}

TEST(Codepage, RefusesWhatWindows1251CannotHold)
{
    for (const char* text : { "ΔH", "中", "ğ", "😀" }) {
        try {
            Utf8ToWin(text);
            // FAIL returns from the test at once, so one accepted text ends the loop.
            FAIL() << text << " was accepted";
        } catch (const Error& e) {
            // Only this phrase is matched, not the whole message.
            EXPECT_NE(WinToUtf8(e.what()).find("нельзя записать в кодировке Windows-1251"), std::string::npos);
        }
    }
}

TEST(Codepage, RefusesMalformedUtf8)
{
    // Utf8ToWin must throw Error for every one of these inputs rather than pass bytes through.
    for (const char* text : { "\xC3", "a\xE0\x80\x80", "\xED\xA0\x80", "\xFF", "\x80", "\xD0" "A" })
        EXPECT_THROW(Utf8ToWin(text), Error) << "input " << ::testing::PrintToString(std::string(text));
}

TEST(Codepage, DosCyrillicMatchesTheCLibrary)
{
    // Every Cyrillic letter: DosToWin of its 866 byte is its 1251 byte, and back.
    for (int b = 128; b < 256; ++b) {
        const std::string utf8 = IconvByte("CP866", static_cast<unsigned char>(b));
        // Only these two ranges are compared; the other high bytes are skipped, so their mapping
        // is not tested here.
        const bool letter = (b >= 128 && b <= 175) || (b >= 224 && b <= 241);
        if (!letter)
            continue;
        const std::string dos(1, static_cast<char>(b));
        EXPECT_EQ(WinToUtf8(DosToWin(dos)), utf8) << "byte " << b;
        // Going back through WinToDos must restore the same byte, so the two mappings are inverse
        // on letters.
        EXPECT_EQ(WinToDos(DosToWin(dos)), dos) << "byte " << b;
    }
}

TEST(Codepage, DosConversionLeavesLatinAndDigitsAlone)
{
    const std::string text = "H2O_1 (Water) 0x7F";
    EXPECT_EQ(DosToWin(text), text);
    EXPECT_EQ(WinToDos(text), text);
}

TEST(Codepage, PathForMessageNeverFails)
{
    EXPECT_EQ(PathForMessage("/tmp/база/file_1a.bas"), Utf8ToWin("/tmp/база/file_1a.bas"));
    // A character Windows-1251 cannot hold becomes one question mark instead of the exception
    // Utf8ToWin throws.
    EXPECT_EQ(PathForMessage("/tmp/中/f"), "/tmp/?/f");
}
