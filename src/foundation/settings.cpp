/*
 * Holds an INI file in memory as raw lines and key=value lines, so content the program does not
 * know survives a rewrite. The constructor splits the file into a preamble and named sections.
 * Find, the Read methods and WriteString match names without ASCII case, and the first match wins.
 * UpdateFile writes all lines back in order through a synced temporary file and a rename. The Load
 * and Save functions map the settings structs to fixed sections and keys, and a default stays in
 * place when its key is missing or unreadable.
 */
#include "foundation/settings.h"

#include "foundation/binary_file.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace termika {
namespace {

    // Folds only ASCII A–Z; Windows-1251 letters must match byte for byte.
    bool EqualNoCase(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto x = static_cast<unsigned char>(a[i]);
            auto y = static_cast<unsigned char>(b[i]);
            if (x >= 'A' && x <= 'Z')
                x += 32;
            if (y >= 'A' && y <= 'Z')
                y += 32;
            if (x != y)
                return false;
        }
        return true;
    }

    // Strips only space, tab and CR, a narrower set than TrimText's codes 0..32.
    std::string_view Trim(std::string_view s)
    {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    }

    constexpr std::size_t kMaxStringValue = 1023;

} // namespace

bool ParseIniInteger(std::string_view text, int32_t& value)
{
    text = Trim(text);
    // Hex needs a digit after the prefix; "0x" alone goes to the decimal path and fails at 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t v = 0;
        for (char c : text.substr(2)) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v * 16 + static_cast<uint64_t>(d);
            // Values up to 0xFFFFFFFF are taken as unsigned bits, so "0xFFFFFFFF" reads as -1; the
            // check also keeps long digit strings from overflowing v.
            if (v > 0xFFFFFFFFu)
                return false;
        }
        value = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text or a sign alone is no number; on every false return `value` is left untouched.
    if (i == text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        // The bound allows 2147483648 so that "-2147483648" parses; the positive value fails the
        // range test below, and the bound keeps v from overflowing on long input.
        if (v > int64_t { 2147483648 })
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

IniFile::IniFile(std::filesystem::path path)
    : path_(std::move(path))
{
    std::error_code ec;
    const int kind = FileKindProblem(path_, true);
    // FileKindProblem's result is compared with errno codes; EISDIR or ENXIO means the path is not
    // opened at all, and notRegular_ makes UpdateFile throw later.
    if (kind == EISDIR || kind == ENXIO) {
        notRegular_ = true;
        problem_ = W("Файл настроек ") + PathForMessage(path_.string()) + W(" - не обычный файл; взяты настройки по умолчанию");
        return;
    }
    // Any other problem, or a missing file, gives an empty store with no problem_, so UpdateFile
    // will later create the file.
    if (kind != 0 || !std::filesystem::exists(path_, ec))
        return; // nothing there, or nothing to be seen of it: the defaults
    // A file that is too large sets problem_, which makes UpdateFile skip writing, so the file
    // keeps its content.
    if (const auto size = std::filesystem::file_size(path_, ec); !ec && size > kMaxSize) {
        problem_ = W("Файл настроек ") + PathForMessage(path_.string()) + W(" слишком велик (") + std::to_string(size)
            + W(" байт); он не прочитан и не будет перезаписан, взяты настройки по умолчанию");
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return;
    std::string raw;
    Section* current = nullptr;
    while (std::getline(in, raw)) {
        // The CR is removed so CRLF files parse; on rewrite every line ends with LF alone.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::string_view t = Trim(raw);
        // Each bracketed line starts a new Section even when the name repeats; Find and
        // WriteString then search the same-named sections in file order.
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            sections_.push_back({ std::string(Trim(t.substr(1, t.size() - 2))), {} });
            // sections_ grows only at the next header, which also resets current, so this pointer
            // is never used after a reallocation.
            current = &sections_.back();
            continue;
        }
        Line line;
        const auto eq = t.find('=');
        // Comments, lines without '=' and lines with an empty key are kept as raw text.
        if (!t.empty() && t.front() != ';' && t.front() != '#' && eq != std::string_view::npos
            && !Trim(t.substr(0, eq)).empty()) {
            // Key and value are stored trimmed, so "key = v" is written back as "key=v".
            line.key = Trim(t.substr(0, eq));
            line.value = Trim(t.substr(eq + 1));
        } else {
            line.text = raw;
        }
        (current ? current->lines : preamble_).push_back(std::move(line));
    }
}

const std::string* IniFile::Find(std::string_view section, std::string_view key) const
{
    // The first matching key in the same-named sections, in file order, wins; the pointer stays
    // valid only until the store changes.
    for (const auto& s : sections_) {
        if (!EqualNoCase(s.name, section))
            continue;
        for (const auto& l : s.lines)
            if (!l.key.empty() && EqualNoCase(l.key, key))
                return &l.value;
    }
    return nullptr;
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const
{
    const std::string* v = Find(section, key);
    int32_t result;
    if (v && ParseIniInteger(*v, result))
        return result;
    return def;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const std::string* v = Find(section, key);
    if (!v)
        return std::string(def);
    return v->substr(0, kMaxStringValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Section* target = nullptr;
    for (auto& s : sections_)
        if (EqualNoCase(s.name, section)) {
            for (auto& l : s.lines)
                if (!l.key.empty() && EqualNoCase(l.key, key)) {
                    // The first existing key in any same-named section is overwritten in place, so
                    // no second copy appears.
                    l.value = value;
                    return;
                }
            // A new key goes to the first section with that name; if none exists, a new section is
            // added at the end of the file.
            if (!target)
                target = &s;
        }
    if (!target) {
        sections_.push_back({ std::string(section), {} });
        target = &sections_.back();
    }
    // Keep trailing blank lines after the new key, so sections stay visually separated.
    auto pos = target->lines.end();
    // For section lines "a=1", "", "" the new key lands after "a=1" with both blank lines still
    // below it. A trailing comment is not blank, so the key goes after it.
    while (pos != target->lines.begin() && std::prev(pos)->key.empty() && Trim(std::prev(pos)->text).empty())
        --pos;
    target->lines.insert(pos, Line { {}, std::string(key), std::string(value) });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::UpdateFile() const
{
    // Checked before problem_, which is also set for a non-regular file, so such a file raises an
    // error instead of being skipped silently.
    if (notRegular_)
        throw Error(W("Не удалось записать файл настроек ") + PathForMessage(path_.string()) + ": " + SystemReason(ENXIO));
    if (!problem_.empty())
        return; // a file too large to read is not replaced by defaults
    std::ostringstream out;
    for (const auto& l : preamble_)
        out << (l.key.empty() ? l.text : l.key + "=" + l.value) << '\n';
    for (const auto& s : sections_) {
        out << '[' << s.name << "]\n";
        for (const auto& l : s.lines)
            out << (l.key.empty() ? l.text : l.key + "=" + l.value) << '\n';
    }
    const std::string data = out.str();

    const auto fail = [this](int err) {
        throw Error(W("Не удалось записать файл настроек ") + PathForMessage(path_.string()) + ": " + SystemReason(err));
    };
    std::error_code ec;
    if (path_.has_parent_path())
        std::filesystem::create_directories(path_.parent_path(), ec);
    const std::filesystem::path tmp = path_.string() + ".tmp";
    // The temporary file sits beside the target, so the rename stays on one filesystem and
    // replaces the target in one step.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(errno);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // An interrupted write is retried; a short write continues from `done`.
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            fail(err);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data reaches the disk before the rename, so the settings name never refers to unsynced
    // content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(err);
    }
    // On any failure the temporary file is removed and the old file is left as it was.
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(err);
    }
}

StartupSettings LoadSettings(const IniFile& ini)
{
    StartupSettings s;
    // Each value keeps the struct's default when its key is missing or not an integer.
    s.ShowHintAtStartup = ini.ReadInteger("ShowBeginHint", "ShowHintAtStartup", s.ShowHintAtStartup);
    s.SecantT1 = ini.ReadInteger("Evtektika", "SecantT1", s.SecantT1);
    s.SecantT2 = ini.ReadInteger("Evtektika", "SecantT2", s.SecantT2);
    s.RedrawDelay = ini.ReadInteger("Diagram", "Redraw_delay", s.RedrawDelay);
    return s;
}

void SaveSettings(IniFile& ini, const StartupSettings& s)
{
    ini.WriteInteger("ShowBeginHint", "ShowHintAtStartup", s.ShowHintAtStartup);
    ini.WriteInteger("Evtektika", "SecantT1", s.SecantT1);
    ini.WriteInteger("Evtektika", "SecantT2", s.SecantT2);
    ini.WriteInteger("Diagram", "Redraw_delay", s.RedrawDelay);
}

int32_t ReadRec3Size(const IniFile& ini) { return ini.ReadInteger("database", "rec3size", kDefaultRec3Size); }

void WriteRec3Size(IniFile& ini, int32_t rec3Size) { ini.WriteInteger("database", "rec3size", rec3Size); }

GraphSettings LoadGraphSettings(const IniFile& ini)
{
    GraphSettings g;
    g.AxisXFormat = ini.ReadString("AxisX", "format", g.AxisXFormat);
    g.AxisYFormat = ini.ReadString("AxisY", "format", g.AxisYFormat);
    const int32_t digits = ini.ReadInteger("Table", "Digits", g.TableDigits);
    // A stored count outside 2..15 is ignored and the default kept.
    if (digits >= 2 && digits <= 15)
        g.TableDigits = digits;
    for (std::size_t i = 0; i < g.LineColors.size(); ++i) {
        const std::string key = "Color" + std::to_string(i + 1);
        // Keys are Color1..Color10. The cast keeps all 32 bits, so a hex value read as negative,
        // such as 0xFFFFFFFF, gives back the same ColorRef.
        g.LineColors[i] = static_cast<ColorRef>(
            ini.ReadInteger("Lines", key, static_cast<int32_t>(g.LineColors[i])));
    }
    return g;
}

void SaveGraphSettings(IniFile& ini, const GraphSettings& g)
{
    ini.WriteString("AxisX", "format", g.AxisXFormat);
    ini.WriteString("AxisY", "format", g.AxisYFormat);
    ini.WriteInteger("Table", "Digits", g.TableDigits);
    for (std::size_t i = 0; i < g.LineColors.size(); ++i)
        ini.WriteInteger("Lines", "Color" + std::to_string(i + 1), static_cast<int32_t>(g.LineColors[i]));
}

} // namespace termika
