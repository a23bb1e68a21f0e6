/*
 * Holds the machinery every command shares: reading the command line with CLI11, opening the
 * databases, converting temperatures, building tables, and printing results and errors. A command
 * calls ReadCommand, which declares the common options and the command's own, then runs
 * ParseCommand. StartSession then sets the units, checks the given temperatures and builds the
 * DatabaseSet and the mask of databases, in that order. Faults of the command line become
 * UsageError. FailedAt instead prints a caret under the failing character and exits with 1.
 * ParseCommand puts kMark before dash-words so CLI11 keeps them; DeclareValue and the loop over
 * the positional arguments strip it again.
 */
#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/units.h"

#include <algorithm>
#include <cfloat>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace termika::cli {
namespace {

    // Put before a word that starts with '-' and no name, so that the parser keeps it as a word.
    constexpr char kMark = '\x01';

    // Databases 0..3 in `dir`; database 0 from the user's folder unless `dir` holds its files.
    DatabaseSet MakeDatabaseSet(const CommonOptions& o, const char* argv0)
    {
        // A --data-dir that is not an existing directory is a usage error. Without the option, the
        // folder is found from argv0.
        fs::path shipped;
        if (o.dataDir) {
            shipped = *o.dataDir;
            std::error_code ec;
            if (!fs::is_directory(shipped, ec))
                throw UsageError { "нет каталога " + *o.dataDir };
        } else {
            shipped = FindShippedDataDir(argv0);
        }
        const IniFile ini(UserConfigDir() / "termika.ini");
        // A problem with the ini file is only a warning on stderr. The set is still built with the
        // record size ReadRec3Size takes from the ini.
        if (!ini.Problem().empty())
            std::fprintf(stderr, "termika-cli: предупреждение: %s\n", EscapeControls(WinToUtf8(ini.Problem())).c_str());
        DatabaseSet set(shipped, ReadRec3Size(ini));
        PlaceUserDatabase(set, UserDataDir());
        return set;
    }

    DatabaseMask ParseDatabases(const CommonOptions& o, const DatabaseSet& set)
    {
        DatabaseMask mask;
        // Without --db, databases 0 and 1 are used, but only those whose index exists. For
        // example, before the first add there is no user index, so only 1 is searched.
        if (!o.db) {
            for (int db : { 0, 1 })
                if (set.IndexExists(db))
                    mask.set(static_cast<std::size_t>(db));
            return mask;
        }
        // Each item must be one digit from 0 to 3. For example, "0,2" sets bits 0 and 2, "12" is
        // refused, and a repeated digit sets the same bit again.
        for (const auto& item : SplitList(*o.db)) {
            if (item.size() != 1 || item[0] < '0' || item[0] > '3')
                throw UsageError { "номер базы должен быть от 0 до 3: " + item };
            mask.set(static_cast<std::size_t>(item[0] - '0'));
        }
        return mask;
    }

} // namespace

void DeclareValue(CLI::App& app, const char* name, std::optional<std::string>& field, bool text)
{
    app.add_option_function<std::string>(name, [&field, name, text](const std::string& v) {
           // The parser would take the next option as the value of one left without it.
           if (!text && v.size() > 2 && v.rfind("--", 0) == 0)
               throw UsageError { std::string("после ") + name + " нужно значение" };
           field = !v.empty() && v[0] == kMark ? v.substr(1) : v;
       })->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void DeclareCommon(CLI::App& app, CommonOptions& o)
{
    // set_help_flag() with no arguments removes CLI11's own help, so --help and -h become a plain
    // flag read into o.help. allow_extras keeps unknown words in remaining(), where ParseCommand
    // reports them in its own words.
    app.set_help_flag();
    app.allow_extras();
    app.add_flag("--help,-h", o.help);
    app.add_option("args", o.positional);
    DeclareValue(app, "--db", o.db);
    DeclareValue(app, "--data-dir", o.dataDir, true);
    app.add_flag("--calorie", o.calorie);
    app.add_flag("--celsius", o.celsius);
}

void DeclareTemperatures(CLI::App& app, TemperatureOptions& o)
{
    DeclareValue(app, "--T", o.t);
    DeclareValue(app, "--T-from", o.tFrom);
    DeclareValue(app, "--T-to", o.tTo);
    DeclareValue(app, "--T-step", o.tStep);
}

void ParseCommand(CLI::App& app, std::vector<std::string> args, const std::vector<std::string>& rest,
    CommonOptions& common)
{
    // A word that starts with '-' but no name (the arrow "->" of an equation written without quotes)
    // is an argument: marked so that the parser keeps it in its place among the others.
    for (std::string& a : args)
        if (a.size() > 1 && a[0] == '-' && a[1] != '-' && !std::isalnum(static_cast<unsigned char>(a[1])))
            a.insert(a.begin(), kMark);
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them from the back
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--T: 1 required TEXT missing": an option at the end without its value.
        const std::string what = e.what();
        // The option's name is the text before the first ':' of CLI11's message. For example,
        // "--T: 1 required TEXT missing" gives "после --T нужно значение".
        throw UsageError { "после " + what.substr(0, what.find(':')) + " нужно значение" };
    } catch (const CLI::ParseError& e) {
        throw UsageError { e.what() };
    }
    for (const std::string& extra : app.remaining())
        throw UsageError { "неизвестный параметр " + extra
            + (extra.rfind("--", 0) == 0 ? "" : " (аргумент, начинающийся с -, пишут после --)") };
    for (std::string& a : common.positional)
        if (!a.empty() && a[0] == kMark)
            a.erase(a.begin());
    // The words after "--" were never marked, so they are appended unchanged after the positional
    // arguments already read.
    common.positional.insert(common.positional.end(), rest.begin(), rest.end());
}

bool ReadCommand(const CommandArgs& a, CommonOptions& common, const std::function<void(CLI::App&)>& declare)
{
    CLI::App app("", "termika-cli " + a.name);
    DeclareCommon(app, common);
    declare(app);
    ParseCommand(app, a.args, a.rest, common);
    // Help is looked at only after a successful parse, so a faulty line fails even when it also
    // holds --help.
    if (common.help) {
        Print(CommandHelp(a.name));
        return false;
    }
    return true;
}

Session StartSession(const CommonOptions& o, const char* argv0,
    std::initializer_list<std::pair<const std::optional<std::string>*, const char*>> temperatures)
{
    // The units are set before Kelvins is called, because Kelvins adds TempOffset of the current
    // unit.
    ApplyEnergyUnit(o.calorie);
    if (o.celsius)
        SetCelsius();
    else
        SetKelvin();
    // The converted values are discarded. The call only makes a bad temperature fail here, before
    // the databases are opened and before anything is printed.
    for (const auto& [field, option] : temperatures)
        if (*field)
            Kelvins(**field, option);
    Session s { MakeDatabaseSet(o, argv0), {}, DefaultDecimalSeparator() };
    // The mask is filled after the set exists because ParseDatabases asks the set whether an index
    // file is present.
    s.dbs = ParseDatabases(o, s.set);
    return s;
}

std::vector<std::string> SplitList(const std::string& text)
{
    // With ';' between the items a ',' belongs to them: the decimal comma of the numbers the
    // program prints under such a locale.
    const char between = text.find(';') != std::string::npos ? ';' : ',';
    std::vector<std::string> items;
    std::string cur;
    // Appending one separator flushes the last item. Runs of separators and blanks give no empty
    // items. For example, "1, 2  3" gives "1", "2" and "3", and ",," gives nothing.
    for (char c : text + between) {
        if (c == between || c == ' ') {
            if (!cur.empty())
                items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return items;
}

ElementSet ParseElements(const std::vector<std::string>& symbols)
{
    ElementSet set;
    for (const auto& sym : symbols) {
        const int n = ElementBySymbol(sym);
        if (n == 0)
            throw UsageError { "неизвестный элемент " + sym };
        set.set(static_cast<std::size_t>(n));
    }
    return set;
}

double Kelvins(const std::string& text, const char* option)
{
    double typed = 0;
    try {
        typed = StrToReal(text);
    } catch (const Error&) {
        throw UsageError { std::string("не число после ") + option + ": " + text };
    }
    const double T = static_cast<double>(typed + TempOffset);
    // -273.15 °C lands a rounding error away from 0 K: what is within it is absolute zero.
    const double roundingError = 8 * DBL_EPSILON * static_cast<double>(std::fabs(typed) + TempOffset);
    if (!(T > roundingError))
        throw UsageError { WinToUtf8(NotAboveZeroText()) + " (" + option + ")" };
    return T;
}

std::string TableLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (const std::string& cell : cells)
        line += (line.empty() ? "" : "\t") + cell;
    return line + "\n";
}

void Print(const std::string& utf8)
{
    // Control characters are escaped before the bytes are written, so text read from the databases
    // cannot drive the terminal.
    const std::string text = EscapeControls(utf8);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string RussianMessage(const std::string& utf8)
{
    // The engine's own messages, which the windows show as the program defines them.
    static const std::pair<const char*, const char*> kTexts[] {
        { "Floating point division by zero", "Деление на ноль" },
        { "Invalid floating point operation", "Недопустимая операция с плавающей точкой" },
        { "Floating point overflow", "Переполнение: результат слишком велик" },
        { "Integer overflow", "Целочисленное переполнение" },
        { "Float point number error", "Неверная запись числа" },
    };
    for (const auto& [english, russian] : kTexts)
        if (utf8 == english)
            return russian;
    // "'2147483648' is not a valid integer value": a whole number beyond 32 bits, and how to write it.
    static const std::string tail = "' is not a valid integer value";
    // The text must be a quote, then at least one character, then the tail, and the part between
    // them must be all digits. Otherwise it falls through unchanged.
    if (utf8.size() > tail.size() + 1 && utf8.front() == '\'' && utf8.ends_with(tail)) {
        std::string digits = utf8.substr(1, utf8.size() - tail.size() - 1);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // Leading zeros are dropped but at least one digit stays. For example, "000" becomes
            // "0" and "0005000" becomes "5000".
            digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
            std::string mantissa = digits.substr(0, 1);
            // Trailing zeros after the first digit are left out of the mantissa. For example,
            // "2147483648" gives "2.147483648E9", and "5000" gives "5E3".
            if (const std::size_t last = digits.find_last_not_of('0'); last != std::string::npos && last > 0)
                mantissa += "." + digits.substr(1, last);
            return "Целое число " + digits + " больше 2147483647: запишите его с порядком, " + mantissa + "E"
                + std::to_string(digits.size() - 1);
        }
    }
    return utf8;
}

void PrintError(const std::exception& e)
{
    for (const ErrorLine& line : ErrorChain(e))
        std::fprintf(stderr, "termika-cli: %s\n",
            EscapeControls(RussianMessage(line.codePage ? WinToUtf8(line.text) : line.text)).c_str());
}

[[noreturn]] void FailedAt(const std::string& message, const std::string& text, int position)
{
    // A tab is shown as one blank, so that the caret below stays under its character.
    std::string flat = text;
    std::replace(flat.begin(), flat.end(), '\t', ' ');
    const std::string shownText = EscapeControls(WinToUtf8(flat));
    // The caret under the character where reading stopped, counted as the terminal shows the
    // escaped text (one column a UTF-8 character).
    const std::size_t before = std::min(flat.size(), static_cast<std::size_t>(std::max(0, position - 1)));
    const std::string shown = EscapeControls(WinToUtf8(flat.substr(0, before)));
    // Counting the bytes that are not UTF-8 continuation bytes gives one column for each character
    // of the escaped text.
    const auto columns = std::count_if(shown.begin(), shown.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    const std::string caret(static_cast<std::size_t>(columns), ' ');
    std::fprintf(stderr, "termika-cli: %s\n  %s\n  %s^\n", EscapeControls(RussianMessage(WinToUtf8(message))).c_str(),
        shownText.c_str(), caret.c_str());
    std::exit(1);
}

[[noreturn]] void CompileFailed(const Expr& e)
{
    FailedAt(e.ErrorText, e.Text, e.Position);
}

std::vector<double> RangeTemperatures(const TemperatureOptions& o, double maxRows, const char* rowsText)
{
    // All three range options are needed, and --T must be absent. Giving only some of them is a
    // usage error.
    if (!(o.tFrom && o.tTo && o.tStep) || o.t)
        throw UsageError { "для таблицы нужны --T-from, --T-to и --T-step (без --T)" };
    const double from = Kelvins(*o.tFrom, "--T-from"), to = Kelvins(*o.tTo, "--T-to");
    double step = 0;
    try {
        step = StrToReal(*o.tStep);
    } catch (const Error&) {
        throw UsageError { "не число после --T-step: " + *o.tStep };
    }
    // A NaN or non-positive step, an end below the start, or more rows than maxRows is refused. A
    // start equal to the end gives one row.
    if (!(step > 0) || to < from || (to - from) / step > maxRows)
        throw UsageError { std::string("шаг должен быть положительным, начало не больше конца, строк не больше ")
            + rowsText };
    std::vector<double> temperatures;
    // The tiny addition keeps a quotient like 6.9999999999 from losing its last row. For example,
    // 300 to 1000 in steps of 100 gives 8 rows. Each temperature is computed from its index, so
    // rounding errors do not pile up from row to row.
    const auto count = static_cast<long>(std::floor((to - from) / step + 1e-9)) + 1;
    for (long i = 0; i < count; ++i)
        temperatures.push_back(static_cast<double>(from + static_cast<long double>(i) * step));
    return temperatures;
}

std::string FailedCell() { return W("ошибка"); }

int PrintTable(const TemperatureOptions& o, const std::vector<std::string>& names,
    const std::function<std::vector<std::string>(double)>& cells, char sep, const std::string& head)
{
    std::vector<std::string> header { "T, " + TrimText(TempUnitName) };
    header.insert(header.end(), names.begin(), names.end());
    std::string out = TableLine(header);
    bool failed = false;
    for (const double T : RangeTemperatures(o, 1e6, "миллиона")) {
        // The first column is the temperature in the current unit, with three decimals.
        std::vector<std::string> row { RealToStrF3(T - static_cast<double>(TempOffset), sep) };
        const auto more = cells(T);
        // A failed cell does not stop the table: its row is printed and only the exit status
        // changes.
        failed = failed || std::find(more.begin(), more.end(), FailedCell()) != more.end();
        row.insert(row.end(), more.begin(), more.end());
        out += TableLine(row);
    }
    // Nothing is printed until every row is made, so an error thrown by cells leaves stdout empty.
    Print(head + WinToUtf8(out));
    return failed ? 1 : 0;
}

int PrintValues(const TemperatureOptions& o, const std::vector<Expr*>& exprs, const std::vector<std::string>& names,
    char sep, const std::string& head)
{
    if (!o.Range()) {
        // Here an evaluation error is not caught, unlike in the table. It leaves the function
        // before Print, so nothing is printed.
        const double T = o.t ? Kelvins(*o.t, "--T") : 298.15;
        std::string out = head;
        for (Expr* e : exprs) {
            e->T = T;
            const long double v = e->Evaluate();
            out += WinToUtf8(RealToStrG(7, v, sep)) + (e->InRange ? "" : "\t(вне интервалов полиномов)") + "\n";
        }
        Print(out);
        return 0;
    }
    return PrintTable(
        o, names,
        [&](double T) {
            std::vector<std::string> row;
            for (Expr* e : exprs) {
                e->T = T;
                try {
                    const long double v = e->Evaluate();
                    // Values are kept in Windows-1251 here. PrintTable converts the whole table to
                    // UTF-8 at once.
                    row.push_back(RealToStrG(7, v, sep) + (e->InRange ? "" : "*"));
                } catch (const Error&) {
                    row.push_back(FailedCell());
                }
            }
            return row;
        },
        sep, head);
}

std::string WrittenFilesLine(const DatabaseSet& set)
{
    return "# записано: " + set.IndexPath(0).string() + ", " + set.HeaderPath(0).string() + ", "
        + set.PolyPath(0).string() + "\n";
}

const Substance& FoundSubstance(const std::string& utf8)
{
    const std::string name = Utf8ToWin(utf8);
    // The UTF-8 name is converted to Windows-1251 first, since the substances hold their names in
    // that code page.
    const Substance* s = FoundSubstances.FindByName(name);
    if (!s)
        throw Error(W("Вещество ") + name + W(" не найдено среди веществ из указанных элементов"));
    return *s;
}

} // namespace termika::cli
