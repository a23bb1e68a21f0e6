/*
 * Tests IniFile and the settings read from it: defaults for missing or malformed keys, names
 * matched without regard to case, decimal and hexadecimal integers, and a rewrite that keeps lines
 * it does not own. The Save functions change only the in-memory copy until UpdateFile writes it
 * through a .tmp file, which is not left behind either on success or on failure. A file that is
 * not regular or exceeds IniFile::kMaxSize is not read, and Problem reports why. UpdateFile then
 * throws for the pipe and leaves the oversized file as it was.
 */
#include "foundation/settings.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace termika;
using termika::testing::TempDir;

namespace {

std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary ofstream is closed at the end of the statement, so the file is complete before
// IniFile reads it.
void WriteText(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// What the program does at exit: every key of the table written back.
void SaveAll(IniFile& ini, const StartupSettings& s, int32_t rec3, const GraphSettings& g)
{
    SaveSettings(ini, s);
    SaveGraphSettings(ini, g);
    WriteRec3Size(ini, rec3);
    // Nothing reaches the disk before UpdateFile, so it must come after all three writers.
    ini.UpdateFile();
}

} // namespace

TEST(Settings, RunWithoutAFileLeavesOneWithEveryKeyAndItsDefault)
{
    TempDir dir;
    IniFile ini(dir / "termika.ini");
    // With no file, every value is the default.
    const StartupSettings s = LoadSettings(ini);
    EXPECT_EQ(s.ShowHintAtStartup, 1);
    EXPECT_EQ(s.SecantT1, 600);
    EXPECT_EQ(s.SecantT2, 700);
    EXPECT_EQ(s.RedrawDelay, 0);
    EXPECT_EQ(ReadRec3Size(ini), 36);
    // Unchanged defaults are written too, so the fresh file ends up with every key.
    SaveAll(ini, s, ReadRec3Size(ini), LoadGraphSettings(ini));

    const IniFile back(dir / "termika.ini");
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        { "ShowBeginHint", "ShowHintAtStartup", "1" },
        { "Evtektika", "SecantT1", "600" },
        { "Evtektika", "SecantT2", "700" },
        { "Diagram", "Redraw_delay", "0" },
        { "database", "rec3size", "36" },
        { "AxisX", "format", "###0.###" },
        { "AxisY", "format", "0.###E-0;-0.###E-0;0" },
        { "Lines", "Color1", "0" },
        { "Lines", "Color2", "255" }, // red in the low byte
        { "Lines", "Color3", "16711680" }, // blue in the high byte
        { "Lines", "Color4", "32768" },
        { "Lines", "Color5", "8421504" },
        { "Lines", "Color10", "8421504" },
        { "Table", "Digits", "2" },
    };
    // ReadString returns the given default for a missing key, so "<missing>" marks a key SaveAll
    // did not write.
    for (const auto& e : expected)
        EXPECT_EQ(back.ReadString(e.section, e.key, "<missing>"), e.value) << e.section << "/" << e.key;
    // A successful write leaves no temporary file beside the target.
    EXPECT_FALSE(std::filesystem::exists(dir / "termika.ini.tmp"));
}

TEST(Settings, HexadecimalIsReadAndWrittenBackAsDecimal)
{
    TempDir dir;
    WriteText(dir / "termika.ini", "[Evtektika]\nSecantT1=0x3E8\nSecantT2=0X10\n");
    IniFile ini(dir / "termika.ini");
    const StartupSettings s = LoadSettings(ini);
    // 0x3E8 is 1000 and 0X10 is 16, so both prefix spellings are read.
    EXPECT_EQ(s.SecantT1, 1000);
    EXPECT_EQ(s.SecantT2, 16);
    SaveSettings(ini, s);
    ini.UpdateFile();
    const std::string text = ReadText(dir / "termika.ini");
    EXPECT_NE(text.find("SecantT1=1000\n"), std::string::npos) << text;
    // Saving writes the values in decimal, so no hexadecimal prefix remains.
    EXPECT_EQ(text.find("0x"), std::string::npos);
}

TEST(Settings, NamesMatchWithoutRegardToCase)
{
    TempDir dir;
    WriteText(dir / "termika.ini", "[DATABASE]\nREC3SIZE = 37\n[diagram]\nredraw_DELAY=5\n");
    IniFile ini(dir / "termika.ini");
    // The section and key differ in case from the names asked for, and the spaces around = are
    // ignored, yet 37 is read.
    EXPECT_EQ(ReadRec3Size(ini), 37);
    EXPECT_EQ(LoadSettings(ini).RedrawDelay, 5);
    // Writing updates the existing key instead of adding a second one.
    WriteRec3Size(ini, 36);
    ini.UpdateFile();
    const std::string text = ReadText(dir / "termika.ini");
    // The key keeps its stored spelling and is written without the spaces it had.
    EXPECT_NE(text.find("REC3SIZE=36"), std::string::npos) << text;
    EXPECT_EQ(text.find("rec3size"), std::string::npos) << text;
}

TEST(Settings, IntegerValuesThatAreNotIntegersGiveTheDefault)
{
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        { "42", true, 42 },
        { "-7", true, -7 },
        { " 12 ", true, 12 },
        { "0x3E8", true, 1000 },
        { "0xFFFFFFFF", true, -1 },
        { "2147483647", true, 2147483647 },
        { "-2147483648", true, INT32_MIN },
        { "2147483648", false, 0 },
        { "0x100000000", false, 0 },
        { "12abc", false, 0 },
        { "", false, 0 },
        { "-", false, 0 },
        { "0x", false, 0 },
        { "1.5", false, 0 },
    };
    // "0xFFFFFFFF" gives -1 because hexadecimal takes the 32-bit pattern, while decimal 2147483648
    // is out of range and refused.
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(ParseIniInteger(c.text, v), c.ok) << c.text;
        // v is checked only on success; what a refusal leaves in it is not tested.
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
    TempDir dir;
    WriteText(dir / "termika.ini", "[Evtektika]\nSecantT1=abc\n");
    // An unparsable value gives the default of 600, not 0.
    EXPECT_EQ(LoadSettings(IniFile(dir / "termika.ini")).SecantT1, 600);
}

TEST(Settings, ForeignLinesSurviveARewrite)
{
    TempDir dir;
    WriteText(dir / "termika.ini", "; hand-written note\n[Mine]\nkey=value\n\n[Lines]\nColor3=123\n");
    IniFile ini(dir / "termika.ini");
    GraphSettings g = LoadGraphSettings(ini);
    EXPECT_EQ(g.LineColors[2], 123u);
    // MakeColorRef(1, 2, 3) puts 1 in the low byte and 3 in the high one, read back below as
    // 0x030201.
    g.LineColors[0] = MakeColorRef(1, 2, 3); // a colour the user chose in this run
    SaveAll(ini, LoadSettings(ini), ReadRec3Size(ini), g);
    const IniFile back(dir / "termika.ini");
    // The unknown section survives the rewrite.
    EXPECT_EQ(back.ReadString("Mine", "key", ""), "value");
    EXPECT_EQ(back.ReadInteger("Lines", "Color1", -1), 0x030201);
    // rfind from position 0 checks that the file still begins with the comment line.
    EXPECT_EQ(ReadText(dir / "termika.ini").rfind("; hand-written note\n", 0), 0u);
}

TEST(Settings, TableDigitsOutsideTwoToFifteenGiveTheDefault)
{
    const struct {
        const char* text;
        int32_t digits;
    } cases[] = { { "2", 2 }, { "7", 7 }, { "15", 15 }, { "1", 2 }, { "16", 2 }, { "-3", 2 }, { "x", 2 } };
    // Values outside 2..15, and text that is not a number, give 2; both 1 and 16 fall back.
    for (const auto& c : cases) {
        TempDir dir;
        // A fresh directory per case keeps each file separate.
        WriteText(dir / "termika.ini", std::string("[Table]\nDigits=") + c.text + "\n");
        EXPECT_EQ(LoadGraphSettings(IniFile(dir / "termika.ini")).TableDigits, c.digits) << c.text;
    }
}

TEST(Settings, LongTextValuesAreCutTo1023Characters)
{
    TempDir dir;
    WriteText(dir / "termika.ini", "[AxisX]\nformat=" + std::string(2000, '#') + "\n");
    // Of the 2000 characters, only the first 1023 are kept.
    EXPECT_EQ(LoadGraphSettings(IniFile(dir / "termika.ini")).AxisXFormat.size(), 1023u);
}

TEST(Settings, RefusedWriteNamesTheFileAndKeepsTheOldOne)
{
    TempDir dir;
    // A directory where the file should be: the final rename cannot replace it.
    std::filesystem::create_directory(dir / "termika.ini");
    IniFile ini(dir / "termika.ini");
    SaveSettings(ini, StartupSettings {});
    try {
        ini.UpdateFile();
        FAIL() << "write to a directory succeeded";
    } catch (const Error& e) {
        const std::string msg = WinToUtf8(e.what());
        EXPECT_NE(msg.find("Не удалось записать файл настроек"), std::string::npos) << msg;
        EXPECT_NE(msg.find("termika.ini"), std::string::npos) << msg;
    }
    // The failed rename leaves the directory in place and removes the temporary file.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "termika.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "termika.ini.tmp"));
}

TEST(Settings, ANamedPipeOrAHugeFileIsNotReadAndTheDefaultsAreUsed)
{
    TempDir dir;
    // A named pipe with no writer would block a plain open for ever.
    const auto pipe = dir / "termika.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    IniFile fifo(pipe);
    // An empty Problem means the file was read; here it holds the reason as Windows-1251 text.
    EXPECT_NE(WinToUtf8(fifo.Problem()).find("не обычный файл"), std::string::npos) << WinToUtf8(fifo.Problem());
    EXPECT_EQ(LoadSettings(fifo).SecantT1, 600);
    // Unlike the oversized file below, UpdateFile on the pipe throws, and the pipe stays a pipe.
    EXPECT_THROW(fifo.UpdateFile(), Error);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    // A file beyond the limit: not read, and not replaced by the defaults at exit.
    const auto big = dir / "big.ini";
    {
        std::ofstream out(big);
        out << "[Evtektika]\nSecantT1=1000\n";
        // kMaxSize semicolons plus the header put the file over the limit.
        out << std::string(IniFile::kMaxSize, ';') << "\n";
    }
    const auto sizeBefore = std::filesystem::file_size(big);
    IniFile huge(big);
    EXPECT_NE(WinToUtf8(huge.Problem()).find("слишком велик"), std::string::npos);
    EXPECT_EQ(LoadSettings(huge).SecantT1, 600);
    SaveSettings(huge, StartupSettings {});
    huge.UpdateFile();
    // The size is unchanged, so the defaults saved above did not replace the user's value.
    EXPECT_EQ(std::filesystem::file_size(big), sizeBefore);
    // At the limit it is read as usual.
    const auto fits = dir / "fits.ini";
    {
        std::ofstream out(fits);
        const std::string head = "[Evtektika]\nSecantT1=1000\n";
        // head.size() + (kMaxSize − head.size() − 1) + 1 for the newline adds up to exactly
        // kMaxSize bytes.
        out << head << std::string(IniFile::kMaxSize - head.size() - 1, ';') << "\n";
    }
    EXPECT_EQ(std::filesystem::file_size(fits), IniFile::kMaxSize);
    const IniFile read(fits);
    // A file exactly at the limit counts as fitting and has no Problem.
    EXPECT_TRUE(read.Problem().empty());
    EXPECT_EQ(LoadSettings(read).SecantT1, 1000);
}
