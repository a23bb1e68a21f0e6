#pragma once
// The settings file termika.ini: an INI store read and written by section and key, and the
// values the program keeps in it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace termika {

//! An INI file held in memory. Section and key names match without regard to case; lines the
//! program does not know (comments, foreign keys) are kept and written back unchanged.
class IniFile {
public:
    //! Reads the file when it exists; a missing or unreadable file is an empty store. A file that
    //! is no regular file (a named pipe would hold the program) or larger than kMaxSize is not
    //! read: the store is empty and Problem() says why; UpdateFile then leaves a large file alone
    //! and refuses to replace what is no regular file.
    explicit IniFile(std::filesystem::path path);

    static constexpr std::uintmax_t kMaxSize = 4u << 20;
    //! Why the file was not read (Windows-1251), or "".
    const std::string& Problem() const { return problem_; }

    const std::filesystem::path& Path() const { return path_; }

    //! Decimal text, or hexadecimal after "0x"/"0X"; the default when the key is missing or the
    //! value is not a 32-bit integer.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    //! The value, cut to 1023 characters; the default when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;

    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    //! Writes the store to its file: a temporary file beside it, then a rename over the old one,
    //! so a failed write never leaves a half-written file. Throws Error naming the file.
    void UpdateFile() const;

private:
    struct Line {
        std::string text; // the line as read, for lines that are not key=value
        std::string key; // empty for non-key lines
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    const std::string* Find(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    std::string problem_;
    bool notRegular_ = false;
    std::vector<Line> preamble_; // lines before the first section
    std::vector<Section> sections_;
};

//! Parses an INI integer value as the store does; false when it is not one.
bool ParseIniInteger(std::string_view text, int32_t& value);

//! Values read at start-up and written back unchanged at exit.
struct StartupSettings {
    int32_t ShowHintAtStartup = 1;
    int32_t SecantT1 = 600; //!< [K] first start of the eutectic secant search
    int32_t SecantT2 = 700; //!< [K] second start of the eutectic secant search
    int32_t RedrawDelay = 0; //!< [55 ms steps] delay before the phase diagram worker computes
};

StartupSettings LoadSettings(const IniFile& ini);
//! Writes the four start-up values, in their order.
void SaveSettings(IniFile& ini, const StartupSettings& s);

//! Size of one polynomial record in bytes ([database] rec3size).
inline constexpr int32_t kDefaultRec3Size = 36;
int32_t ReadRec3Size(const IniFile& ini);
void WriteRec3Size(IniFile& ini, int32_t rec3Size);

//! A colour as the settings file stores it: red in the low byte, green, blue in the high byte.
using ColorRef = uint32_t;
inline constexpr ColorRef MakeColorRef(int r, int g, int b)
{
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

//! The graph and table keys: axis label formats, the default colours of lines 1..10, and the
//! significant digits of table cells ([Table] Digits, 2..15).
struct GraphSettings {
    int32_t TableDigits = 2;
    std::string AxisXFormat = "###0.###";
    std::string AxisYFormat = "0.###E-0;-0.###E-0;0";
    std::array<ColorRef, 10> LineColors = {
        MakeColorRef(0, 0, 0),
        MakeColorRef(255, 0, 0),
        MakeColorRef(0, 0, 255),
        MakeColorRef(0, 128, 0),
        MakeColorRef(128, 128, 128),
        MakeColorRef(128, 128, 128),
        MakeColorRef(128, 128, 128),
        MakeColorRef(128, 128, 128),
        MakeColorRef(128, 128, 128),
        MakeColorRef(128, 128, 128),
    };
};

GraphSettings LoadGraphSettings(const IniFile& ini);
void SaveGraphSettings(IniFile& ini, const GraphSettings& g);

} // namespace termika
