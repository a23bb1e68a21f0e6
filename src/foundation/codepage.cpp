/*
 * Converts text between Windows-1251, UTF-8 and DOS-866 one character at a time. Windows-1251
 * bytes map to code points through ToUnicode and back through FromUnicode, and the UTF-8 side is
 * encoded or decoded around those two. Decoding throws Error for malformed input and for a
 * character the code page lacks. PathForMessage falls back to a lossy form when the strict
 * conversion throws, and the DOS conversions shift only fixed byte ranges by constant offsets.
 */
#include "foundation/codepage.h"

#include "foundation/errors.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace termika {
namespace {

    // Unicode code points of Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
    constexpr std::array<char32_t, 64> kHigh = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
        0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    };

    // Uses three ranges: ASCII unchanged, 0x80..0xBF from the table, and 0xC0..0xFF as a run from
    // U+0410, so 0xC5 gives U+0415.
    char32_t ToUnicode(unsigned char c)
    {
        if (c < 0x80)
            return c;
        if (c < 0xC0)
            return kHigh[c - 0x80];
        return 0x0410 + (c - 0xC0);
    }

    // Computes the two runs directly and searches the 64-entry table for anything else. −1 means
    // no byte holds the character.
    int FromUnicode(char32_t u)
    {
        if (u < 0x80)
            return static_cast<int>(u);
        if (u >= 0x0410 && u <= 0x044F)
            return static_cast<int>(0xC0 + (u - 0x0410));
        for (std::size_t i = 0; i < kHigh.size(); ++i)
            if (kHigh[i] == u)
                return static_cast<int>(0x80 + i);
        return -1;
    }

    // Every value from ToUnicode is below U+10000, so at most three bytes are needed.
    void AppendUtf8(std::string& out, char32_t u)
    {
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }

    [[noreturn]] void RefuseCharacter(char32_t u)
    {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
        throw Error(W("Символ ") + code + W(" нельзя записать в кодировке Windows-1251"));
    }

    [[noreturn]] void RefuseMalformed() { throw Error(W("Текст не является правильным UTF-8")); }

} // namespace

std::string WinToUtf8(std::string_view win)
{
    std::string out;
    out.reserve(win.size() * 2);
    for (unsigned char c : win)
        AppendUtf8(out, ToUnicode(c));
    return out;
}

std::string Utf8ToWin(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // The lead byte's high bits give the count of continuation bytes, and each continuation adds
    // six bits to u.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t u;
        int extra;
        if (c < 0x80) {
            u = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            u = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            u = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            u = c & 0x07;
            extra = 3;
        } else {
            RefuseMalformed();
        }
        // Refuses a sequence that the end of the text cuts short, before any continuation is read.
        if (extra > 0 && i + extra >= utf8.size())
            RefuseMalformed();
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                RefuseMalformed();
            u = (u << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, values past U+10FFFF and surrogates: C0 80 decodes to 0 with one
        // extra byte, which is below kMin[1] = 0x80. Bytes D0 96 give U+0416, which becomes byte
        // 0xC6.
        static constexpr char32_t kMin[] = { 0, 0x80, 0x800, 0x10000 };
        if (u < kMin[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            RefuseMalformed();
        const int b = FromUnicode(u);
        if (b < 0)
            RefuseCharacter(u);
        out += static_cast<char>(b);
        i += 1 + extra;
    }
    return out;
}

// On failure, ASCII bytes stay and each non-ASCII character becomes one '?': its lead byte turns
// to '?', and its continuation bytes turn to NUL, which erase removes. Even characters the code
// page holds become '?' then.
std::string PathForMessage(const std::string& utf8Path)
{
    try {
        return Utf8ToWin(utf8Path);
    } catch (const Error&) {
        std::string out;
        for (unsigned char c : utf8Path)
            out += c < 0x80 ? static_cast<char>(c) : ((c & 0xC0) != 0x80 ? '?' : '\0');
        std::erase(out, '\0');
        return out;
    }
}

// 128..175 rise by 64 to 192..239, 224..239 rise by 16 to 240..255, and 240 and 241 become 168 and
// 184; byte 130 becomes 194.
std::string DosToWin(std::string_view dos)
{
    std::string out(dos);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 128 && c <= 175)
            ch = static_cast<char>(c + 64);
        else if (c >= 224 && c <= 239)
            ch = static_cast<char>(c + 16);
        else if (c == 240)
            ch = static_cast<char>(168);
        else if (c == 241)
            ch = static_cast<char>(184);
    }
    return out;
}

// Undoes each shift of DosToWin. The tested ranges are disjoint, so their order does not matter.
std::string WinToDos(std::string_view win)
{
    std::string out(win);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 192 && c <= 239)
            ch = static_cast<char>(c - 64);
        else if (c >= 240)
            ch = static_cast<char>(c - 16);
        else if (c == 168)
            ch = static_cast<char>(240);
        else if (c == 184)
            ch = static_cast<char>(241);
    }
    return out;
}

std::string EscapeControls(std::string_view text)
{
    std::string out;
    for (const unsigned char c : text) {
        // DEL and every control byte other than newline and tab become four characters; byte 0x07
        // is written as \x07.
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace termika
