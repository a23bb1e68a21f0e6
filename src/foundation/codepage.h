#pragma once
// Conversions between the code pages of the system: Windows-1251 (every core text), DOS-866
// (names in header files) and UTF-8 (source literals, the command line, the GUI boundary).

#include <string>
#include <string_view>

namespace termika {

//! Windows-1251 bytes to UTF-8. Total: every byte has a character (0x98, undefined in the code
//! page, maps to U+0098 so that any byte string survives a round trip).
std::string WinToUtf8(std::string_view win);

//! UTF-8 to Windows-1251. Throws Error for malformed UTF-8 and for a character the code page
//! cannot hold; never substitutes another character.
std::string Utf8ToWin(std::string_view utf8);

//! Short form for the Russian literals of the program: converts a UTF-8 literal to Windows-1251.
inline std::string W(std::string_view utf8) { return Utf8ToWin(utf8); }

//! The text with its control bytes (but line ends and tabs) written as \xNN, for a terminal:
//! a path or a formula from anywhere must not steer it.
std::string EscapeControls(std::string_view text);

//! A file path for a message: UTF-8 to Windows-1251 with "?" for what the code page cannot hold,
//! so reporting an error never fails itself.
std::string PathForMessage(const std::string& utf8Path);

//! DOS-866 to Windows-1251 for the Cyrillic letters; other codes pass unchanged.
std::string DosToWin(std::string_view dos);
//! Inverse of DosToWin.
std::string WinToDos(std::string_view win);

} // namespace termika
