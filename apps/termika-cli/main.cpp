// termika-cli: the core of Термика for scripts. UTF-8 in and out; results on stdout, errors on
// stderr with a non-zero exit.

#include "cli_format.h"

#include <CLI/CLI.hpp>

#include "coefficients/user_import.h"
#include "database/formula.h"
#include "database/new_substance.h"
#include "database/search.h"
#include "element_reference/element_texts.h"
#include "equilibrium/equilibrium.h"
#include "expression/expr.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/units.h"
#include "phase/margules.h"
#include "phase/solver.h"
#include "plots/table_file.h"
#include "reactions/reaction.h"
#include "tools/vapour_model.h"
#include "version.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace termika;

namespace {

constexpr const char* kUsage = R"(Использование:
  termika-cli search СИМВОЛ... [--db СПИСОК] [--names]
  termika-cli info ИМЯ --elements СИМВОЛ,СИМВОЛ... [--db СПИСОК]
  termika-cli eval ВЫРАЖЕНИЕ... [--elements СИМВОЛ,...] [--db СПИСОК]
                   [--T T | --T-from T1 --T-to T2 --T-step ШАГ]
  termika-cli vapour ИМЯ --elements СИМВОЛ,... [--db СПИСОК] [--unit atm|pa|mmhg] [--log]
                   [--T T | --T-from T1 --T-to T2 --T-step ШАГ] [--boiling [--p P]] [--all-forms]
  termika-cli phase ИМЯ1 K1 ИМЯ2 K2 --elements СИМВОЛ,... [--db СПИСОК] [--kind cigar|eutectic]
                   [--model ideal|quasi|margules] [--const1 A1,B1,A2,B2] [--const2 A1,B1,A2,B2]
                   [--fit ФАЙЛ [--fit-params A1,B1,A2,B2,separate]]
  termika-cli reaction УРАВНЕНИЕ --elements СИМВОЛ,... [--db СПИСОК]
                   [--T T | --T-from T1 --T-to T2 --T-step ШАГ]
  termika-cli equilibrium --elements СИМВОЛ,... (--mix ИМЯ:МОЛЬ,... | --atoms СИМВОЛ:МОЛЬ,... | --batch)
                   [--db СПИСОК] [--T T | --T-from T1 --T-to T2 --T-step ШАГ | --adiabatic [--T0 T]]
                   [--p P] [--unit atm|pa|bar|mmhg] [--species ИМЯ,...] [--exclude ИМЯ,...]
                   [--min-fraction X] [--batch] [--extrapolate]
  termika-cli add ФОРМУЛА --state gas|cond [--name-en ТЕКСТ] [--name-ru ТЕКСТ] [--source ТЕКСТ]
                   [--poly Tmin,Tmax,f1,f2,f3,f4,f5,f6,f7]... [--diameter D --char-T E | --density RHO]
  termika-cli import ФАЙЛ [--format nasa7|nasa9|shomate] [--dry-run] [--clash skip|suffix]
  termika-cli element СИМВОЛ|НОМЕР
  termika-cli --version | --help
  termika-cli КОМАНДА --help

  search    вещества из указанных элементов: строки предварительного просмотра, затем
            загруженные вещества (имя, состояние, база, число полиномов, Tmin–Tmax);
            --names — только имена загруженных веществ, по одному в строке
  info      сведения о веществе ИМЯ (например H2O_1): названия, состояние, масса,
            полиномы и стандартные величины при 298.15 K
  eval      значение выражения при температуре T (по умолчанию 298.15 K), например
            'H2O_1.Cp*T' или '(CO2_1.G-C[к]_1.G-O2_1.G)/(R*T)'; с --T-from, --T-to и
            --T-step — таблица: столбец температур и столбец каждого выражения
  vapour    давление насыщенного пара над конденсированным веществом ИМЯ (например
            H2O[к]_1): первая строка — газ того же состава, затем давление при T
            (по умолчанию 298.15 K) или таблица; единица --unit (по умолчанию pa),
            --log — десятичный логарифм; --boiling — температура, при которой давление
            равно 1 атм (или P в выбранной единице); --all-forms — общее давление всех
            газов, состав которых кратен составу вещества (S2…S8 над серой, Na2 над
            натрием): первая строка — "пар:" и их имена через ", "; с одним --T за
            значением строки "# ИМЯ<TAB>парциальное давление"; форма вне интервала своих
            полиномов при этой T не учитывается
  phase     фазовая диаграмма двух конденсированных веществ, каждое при переходе от полинома K
            к K+1: строки "#" с видом, веществами, интервалом температур (и эвтектикой), затем
            "серия x T" для точек серии 1 (нижняя фаза, эвтектическая линия) и серии 2;
            x — мольная доля второго вещества; "# эвтектика T x", "# минимум T x" — нонвариантные
            точки. --model margules — согласованная модель Маргулеса: в каждой фазе
            W = A - B·T вещества 1 и 2 (Фаза 1 — верхняя, Фаза 2 — нижняя), для сигары и
            для эвтектики с неидеальной жидкостью. --fit ФАЙЛ — подбор констант по
            измеренным точкам (строки "T x ж|тв|э", T в K), до точек строки "# A1 значение
            ± ошибка" и "# невязка, K"; --fit-params — какие константы подбирать (по
            умолчанию A1 и A2 сигары, A1 эвтектики; одинаковые у обоих веществ, separate —
            свои у каждого)
  reaction  реакция, например 'CH4 + O2 = CO2 + H2O' или 'CaCO3[к] = CaO[к] + CO2':
            коэффициенты подбираются, если ни один не указан (иначе проверяются);
            вещество — имя (H2O_1) или формула (H2O — газ, H2O[к] — конденсированное).
            Строка "реакция:" с уравнением, затем T, ΔCp, ΔH, ΔS, ΔG и lgK при T (по
            умолчанию 298.15 K) или таблица: ΔH и ΔG в Дж/моль, ΔCp и ΔS в Дж/(моль·K)
            (с --calorie — в калориях); "*" — полином вне интервала; строки "# K=1" —
            температуры, где ΔG = 0
  equilibrium  равновесный состав смеси при T (по умолчанию 298.15 K) и давлении --p
            (в единице --unit, по умолчанию atm): газы — идеальная смесь,
            конденсированные вещества — чистые фазы; кандидаты — все найденные вещества из
            элементов смеси (--species — только эти, --exclude — кроме этих). Строки "# T",
            "# p", затем "вещество моль доля" (доля в газе или "конд"), по убыванию, без
            веществ меньше --min-fraction (по умолчанию 1e-12) от всего; "# невязка" —
            наибольшая относительная ошибка баланса элементов. С --T-from/--T-to/--T-step —
            таблица: T и количество каждого вещества; --adiabatic — адиабатическая
            температура продуктов смеси --mix, взятой при --T0 (по умолчанию 298.15 K);
            --batch — составы --atoms из строк стандартного ввода, по строке количеств на
            каждый; --extrapolate — вещества и вне интервала своих полиномов (помечены "*");
            давление по умолчанию 1 атм
  add       новое вещество в пользовательской базе данных (база 0); печатает его имя
  import    коэффициенты из файла (NASA-7 в формате CHEMKIN, NASA-9 или Shomate; формат
            узнаётся по тексту, --format задаёт его) в пользовательскую базу данных
            (база 0): полиномы подгоняются, как для базы 1 (газы — к 1 атм); строка на
            вещество "имя формула газ|конд Tmin–Tmax макс.ΔCp,% макс.ΔG,Дж/моль", затем
            "# пропущено ИМЯ: причина" и "# записано N, пропущено M"; --dry-run —
            ничего не записывать; --clash — имя, которое уже есть в базе 0: skip —
            пропустить (по умолчанию), suffix — записать с номером (CH4[2]_0)
  element   справка по элементу (например Fe или 26): поля окна сведений об элементе,
            "название<TAB>значение единица", затем изотопы: массовое число, масса,
            распространённость, период полураспада, тип распада

Аргумент, который начинается с "-" (например выражение '-H2O_1.G'), пишут после "--".

Параметры всех команд:
  --db СПИСОК       номера баз через запятую: 0 пользовательская, 1 основная,
                    2 дополнительная, 3 доп. база (по умолчанию 0,1 из имеющихся)
  --calorie         энергия в калориях
  --celsius         температура в градусах Цельсия
  --data-dir КАТАЛОГ  каталог с файлами баз данных
)";

struct UsageError {
    std::string message; // UTF-8
};

// The command being run, for the usage line of a usage error.
std::string RunningCommand;

constexpr const char* kCommands[]
    = { "search", "info", "eval", "vapour", "phase", "reaction", "equilibrium", "add", "import", "element" };

bool IsCommand(const std::string& name)
{
    return std::find_if(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return name == c; })
        != std::end(kCommands);
}

// The usage lines of a command (the first only when `firstOnly`), "" when it has none.
std::string UsageOf(const std::string& command, bool firstOnly)
{
    const std::string text = kUsage;
    const std::string head = "  termika-cli " + command + " ";
    const auto at = command.empty() ? std::string::npos : text.find(head);
    if (at == std::string::npos)
        return {};
    // Continuation lines are indented past the program's name.
    auto end = text.find('\n', at);
    while (!firstOnly && text.compare(end + 1, 19, std::string(19, ' ')) == 0)
        end = text.find('\n', end + 1);
    return text.substr(at + 2, end - at - 2) + "\n";
}

// The one-line reminder of a usage error.
std::string UsageLineOf(const std::string& command)
{
    const std::string usage = UsageOf(command, true);
    return usage.empty() ? std::string() : "Использование: " + usage;
}

// `termika-cli COMMAND --help`: the command's usage, its description and the common options.
std::string CommandHelp(const std::string& command)
{
    const std::string text = kUsage;
    std::string help = "Использование:\n  " + UsageOf(command, false) + "\n";
    // The description: its first line names the command at the left margin, the rest are indented.
    const std::string head = "\n  " + command + " ";
    auto at = text.find(head);
    if (at != std::string::npos) {
        auto end = text.find('\n', at + 1);
        while (text.compare(end + 1, 12, std::string(12, ' ')) == 0)
            end = text.find('\n', end + 1);
        help += text.substr(at + 1, end - at) + "\n";
    }
    help += text.substr(text.find("Параметры всех команд:"));
    return help;
}

struct Options {
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> db;
    std::optional<std::string> elements;
    std::optional<std::string> dataDir;
    std::optional<std::string> t, tFrom, tTo, tStep;
    std::optional<std::string> unit, pressure;
    std::optional<std::string> mix, atoms, t0, species, exclude, minFraction;
    bool adiabatic = false;
    bool batch = false;
    bool extrapolate = false;
    std::optional<std::string> kind, model, const1, const2;
    std::optional<std::string> format, clash, fit, fitParams;
    bool dryRun = false;
    std::optional<std::string> state, nameEn, nameRu, source, diameter, charT, density;
    std::vector<std::string> polys;
    bool logarithm = false;
    bool boiling = false;
    bool calorie = false;
    bool celsius = false;
    bool names = false;
    bool allForms = false;
    bool help = false;
    bool version = false;
};

// Put before a word that starts with '-' and no name, so that the parser keeps it as a word.
constexpr char kMark = '\x01';

// The command takes the options its usage lists and the common ones; an option given twice keeps
// its last value (--poly collects them all).
void DeclareOptions(CLI::App& c, const std::string& command, Options& o)
{
    // `text`: a free text, which may well start with "--".
    const auto value = [&c](const char* name, std::optional<std::string>& field, bool text = false) {
        c.add_option_function<std::string>(name, [&field, name, text](const std::string& v) {
             // The parser would take the next option as the value of one left without it.
             if (!text && v.size() > 2 && v.rfind("--", 0) == 0)
                 throw UsageError { std::string("после ") + name + " нужно значение" };
             field = !v.empty() && v[0] == kMark ? v.substr(1) : v;
         })->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    };
    c.set_help_flag();
    c.allow_extras();
    c.add_flag("--help,-h", o.help);
    c.add_option("args", o.positional);
    value("--db", o.db);
    value("--data-dir", o.dataDir, true);
    c.add_flag("--calorie", o.calorie);
    c.add_flag("--celsius", o.celsius);
    // search takes it only to say that its elements come without it.
    if (command != "add" && command != "import" && command != "element")
        value("--elements", o.elements);
    if (command == "search")
        c.add_flag("--names", o.names);
    if (command == "eval" || command == "vapour" || command == "reaction" || command == "equilibrium") {
        value("--T", o.t);
        value("--T-from", o.tFrom);
        value("--T-to", o.tTo);
        value("--T-step", o.tStep);
    }
    if (command == "vapour" || command == "equilibrium") {
        value("--unit", o.unit);
        value("--p", o.pressure);
    }
    if (command == "vapour") {
        c.add_flag("--log", o.logarithm);
        c.add_flag("--boiling", o.boiling);
        c.add_flag("--all-forms", o.allForms);
    }
    if (command == "phase") {
        value("--kind", o.kind);
        value("--model", o.model);
        value("--const1", o.const1);
        value("--const2", o.const2);
        value("--fit", o.fit, true);
        value("--fit-params", o.fitParams);
    }
    if (command == "equilibrium") {
        value("--mix", o.mix);
        value("--atoms", o.atoms);
        value("--T0", o.t0);
        value("--species", o.species);
        value("--exclude", o.exclude);
        value("--min-fraction", o.minFraction);
        c.add_flag("--adiabatic", o.adiabatic);
        c.add_flag("--batch", o.batch);
        c.add_flag("--extrapolate", o.extrapolate);
    }
    if (command == "add") {
        value("--state", o.state);
        value("--name-en", o.nameEn, true);
        value("--name-ru", o.nameRu, true);
        value("--source", o.source, true);
        value("--diameter", o.diameter);
        value("--char-T", o.charT);
        value("--density", o.density);
        c.add_option("--poly", o.polys)->allow_extra_args(false);
    }
    if (command == "import") {
        value("--format", o.format);
        value("--clash", o.clash);
        c.add_flag("--dry-run", o.dryRun);
    }
}

Options ParseArgs(int argc, char** argv)
{
    Options o;
    // What follows "--" is positional whatever it looks like (an expression may start with '-').
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> rest;
    if (const auto dashes = std::find(args.begin(), args.end(), "--"); dashes != args.end()) {
        rest.assign(dashes + 1, args.end());
        args.erase(dashes, args.end());
    }
    // The command comes first, then its own arguments: a command's name among them is an argument.
    if (args.empty())
        throw UsageError { "не указана команда" };
    const std::string& first = args[0];
    const bool help = first == "help" || first == "--help" || first == "-h";
    if (help || first == "--version") {
        o.help = help;
        o.version = !help;
        if (args.size() > 2 || (args.size() == 2 && !(help && IsCommand(args[1]))))
            throw UsageError { (IsCommand(args[1]) ? "лишний аргумент " : "неизвестная команда ") + args[1] };
        if (args.size() == 2)
            o.command = args[1];
        return o;
    }
    if (!IsCommand(first))
        throw UsageError { first.rfind("-", 0) == 0
                ? "неизвестный параметр " + first + " (сначала команда, затем её параметры)"
                : "неизвестная команда " + first };
    RunningCommand = o.command = first;
    CLI::App app("", "termika-cli " + first);
    DeclareOptions(app, first, o);
    // A word that starts with '-' but no name (the arrow "->" of an equation written without quotes)
    // is an argument: marked so that the parser keeps it in its place among the others.
    for (std::string& a : args)
        if (a.size() > 1 && a[0] == '-' && a[1] != '-' && !std::isalnum(static_cast<unsigned char>(a[1])))
            a.insert(a.begin(), kMark);
    std::vector<std::string> reversed(args.rbegin(), args.rend() - 1); // CLI11 takes them from the back
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--T: 1 required TEXT missing": an option at the end without its value.
        const std::string what = e.what();
        throw UsageError { "после " + what.substr(0, what.find(':')) + " нужно значение" };
    } catch (const CLI::ParseError& e) {
        throw UsageError { e.what() };
    }
    for (const std::string& extra : app.remaining())
        throw UsageError { "неизвестный параметр " + extra
            + (extra.rfind("--", 0) == 0 ? "" : " (аргумент, начинающийся с -, пишут после --)") };
    for (std::string& a : o.positional)
        if (!a.empty() && a[0] == kMark)
            a.erase(a.begin());
    o.positional.insert(o.positional.end(), rest.begin(), rest.end());
    return o;
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string cur;
    for (char c : text + ",") {
        if (c == ',' || c == ' ') {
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

// Databases 0..3 in `dir`; database 0 from the user's folder unless `dir` holds its files.
DatabaseSet MakeDatabaseSet(const Options& o, const char* argv0)
{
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
    if (!ini.Problem().empty())
        std::fprintf(stderr, "termika-cli: предупреждение: %s\n", EscapeControls(WinToUtf8(ini.Problem())).c_str());
    DatabaseSet set(shipped, ReadRec3Size(ini));
    PlaceUserDatabase(set, UserDataDir());
    return set;
}

DatabaseMask ParseDatabases(const Options& o, const DatabaseSet& set)
{
    DatabaseMask mask;
    if (!o.db) {
        for (int db : { 0, 1 })
            if (set.IndexExists(db))
                mask.set(static_cast<std::size_t>(db));
        return mask;
    }
    for (const auto& item : SplitList(*o.db)) {
        if (item.size() != 1 || item[0] < '0' || item[0] > '3')
            throw UsageError { "номер базы должен быть от 0 до 3: " + item };
        mask.set(static_cast<std::size_t>(item[0] - '0'));
    }
    return mask;
}

// A temperature typed in the current unit, in kelvins; one at or below absolute zero is a fault of
// the command line in every command.
double Kelvins(const std::string& text, const char* option)
{
    double T;
    try {
        T = static_cast<double>(StrToReal(text) + TempOffset);
    } catch (const Error&) {
        throw UsageError { std::string("не число после ") + option + ": " + text };
    }
    if (!(T > 0))
        throw UsageError { WinToUtf8(NotAboveZeroText()) + " (" + option + ")" };
    return T;
}

void Print(const std::string& utf8)
{
    const std::string text = EscapeControls(utf8);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// In the order the windows show them.
void PrintError(const std::exception& e)
{
    for (const ErrorLine& line : ErrorChain(e))
        std::fprintf(stderr, "termika-cli: %s\n", EscapeControls(line.codePage ? WinToUtf8(line.text) : line.text).c_str());
}

// A message and the text with a caret under the character at `position` (1-based, within the
// text's Windows-1251 characters); exits with 1.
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
    const auto columns = std::count_if(shown.begin(), shown.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    const std::string caret(static_cast<std::size_t>(columns), ' ');
    std::fprintf(stderr, "termika-cli: %s\n  %s\n  %s^\n", EscapeControls(WinToUtf8(message)).c_str(),
        shownText.c_str(), caret.c_str());
    std::exit(1);
}

// The message of a compilation error and the expression with a caret under the fault.
[[noreturn]] void CompileFailed(const Expr& e)
{
    FailedAt(e.ErrorText, e.Text, e.Position);
}

// The temperatures of --T-from, --T-to and --T-step in kelvins, at most `maxRows` of them.
std::vector<double> RangeTemperatures(const Options& o, double maxRows, const char* rowsText)
{
    if (!(o.tFrom && o.tTo && o.tStep) || o.t)
        throw UsageError { "для таблицы нужны --T-from, --T-to и --T-step (без --T)" };
    const double from = Kelvins(*o.tFrom, "--T-from"), to = Kelvins(*o.tTo, "--T-to");
    double step = 0;
    try {
        step = StrToReal(*o.tStep);
    } catch (const Error&) {
        throw UsageError { "не число после --T-step: " + *o.tStep };
    }
    if (!(step > 0) || to < from || (to - from) / step > maxRows)
        throw UsageError { std::string("шаг должен быть положительным, начало не больше конца, строк не больше ")
            + rowsText };
    std::vector<double> temperatures;
    const auto count = static_cast<long>(std::floor((to - from) / step + 1e-9)) + 1;
    for (long i = 0; i < count; ++i)
        temperatures.push_back(static_cast<double>(from + static_cast<long double>(i) * step));
    return temperatures;
}

// A table over --T-from, --T-to and --T-step: the temperature column, then a column a name, the
// cells of a row from `cells` at its temperature [K].
// `head` (UTF-8) goes first, once the whole table is made.
void PrintTable(const Options& o, const std::vector<std::string>& names,
    const std::function<std::vector<std::string>(double)>& cells, char sep, const std::string& head = {})
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header { "T, " + TrimText(TempUnitName) };
    header.insert(header.end(), names.begin(), names.end());
    rows.push_back(header);
    for (const double T : RangeTemperatures(o, 1e6, "миллиона")) {
        std::vector<std::string> row { RealToStrF3(T - static_cast<double>(TempOffset), sep) };
        const auto more = cells(T);
        row.insert(row.end(), more.begin(), more.end());
        rows.push_back(std::move(row));
    }
    Print(head + WinToUtf8(TableText(rows, sep, "\n")));
}

// The value of each expression at --T (298.15 K by default), one a line, marked when a polynomial
// was used outside its interval; or, with --T-from, --T-to and --T-step, a table: the temperature
// column, then a column an expression headed by its name.
// `head` (UTF-8) goes first, once everything after it is computed: a failure prints nothing.
int PrintValues(const Options& o, const std::vector<Expr*>& exprs, const std::vector<std::string>& names, char sep,
    const std::string& head = {})
{
    const bool table = o.tFrom || o.tTo || o.tStep;
    if (!table) {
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
    PrintTable(
        o, names,
        [&](double T) {
            std::vector<std::string> row;
            for (Expr* e : exprs) {
                e->T = T;
                try {
                    row.push_back(RealToStrG(7, e->Evaluate(), sep));
                } catch (const Error&) {
                    row.push_back(W("ошибка"));
                }
            }
            return row;
        },
        sep, head);
    return 0;
}

int Eval(const Options& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
{
    if (o.positional.empty())
        throw UsageError { "eval ждёт выражение" };
    if (o.elements)
        SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
    std::vector<std::unique_ptr<Expr>> exprs;
    for (const auto& text : o.positional) {
        auto e = std::make_unique<Expr>(FoundSubstances);
        const std::string win = Utf8ToWin(text);
        Expr::CheckLength(win);
        e->SetText(win);
        if (!e->ErrorText.empty())
            CompileFailed(*e);
        exprs.push_back(std::move(e));
    }
    std::vector<Expr*> list;
    std::vector<std::string> names;
    for (const auto& e : exprs) {
        list.push_back(e.get());
        names.push_back(e->Text);
    }
    return PrintValues(o, list, names, sep);
}

PressureUnit ParseUnit(const Options& o)
{
    if (!o.unit || *o.unit == "pa")
        return PressureUnit::Pascal;
    if (*o.unit == "mmhg")
        return PressureUnit::MillimetreHg;
    if (*o.unit == "atm")
        return PressureUnit::Atmosphere;
    throw UsageError { "единица давления: atm, pa или mmhg, а не " + *o.unit };
}

// --p, or 1 atm in the unit.
long double BoilingPressure(const Options& o, PressureUnit unit)
{
    if (o.t || o.tFrom || o.tTo || o.tStep || o.logarithm)
        throw UsageError { "--boiling не сочетается с --T, --T-from, --T-to, --T-step и --log" };
    if (!o.pressure)
        return unit == PressureUnit::Pascal ? 101325 : unit == PressureUnit::MillimetreHg ? 760 : 1;
    try {
        return StrToReal(*o.pressure);
    } catch (const Error&) {
        throw UsageError { "не число после --p: " + *o.pressure };
    }
}

// The total over every gas whose composition is a whole multiple of the condensed substance's,
// each left out where its polynomials do not reach.
int VapourOfAllForms(const Options& o, const Substance& cond, PressureUnit unit, char sep)
{
    const auto forms = VapourForms(FoundSubstances, cond);
    if (forms.empty())
        throw Error(W("Среди найденных веществ нет газа, состав которого кратен составу ") + cond.Name);
    std::string names;
    for (const VapourForm& f : forms)
        names += (names.empty() ? "" : ", ") + f.Gas->Name;
    const std::string vapourLine = WinToUtf8(W("пар: ") + names) + "\n";
    const auto celsius = [&](double T) { return RealToStrF1(T - static_cast<double>(TempOffset), sep); };

    if (o.boiling) {
        const long double p = BoilingPressure(o, unit);
        const auto T = BoilingTemperatureOfForms(forms, cond, p, unit);
        if (!T) {
            const auto [lo, hi] = FormsRange(forms, cond);
            throw Error(W("Давление ") + RealToStrG(7, p, sep) + W(" не достигается в интервале полиномов ")
                + celsius(lo) + "..." + celsius(hi));
        }
        Print(vapourLine);
        Print(WinToUtf8(RealToStrG(7, static_cast<long double>(*T) - TempOffset, sep)) + "\n");
        return 0;
    }
    if (o.pressure)
        throw UsageError { "--p только вместе с --boiling" };
    if (o.tFrom || o.tTo || o.tStep) {
        PrintTable( // laid out as for one gas
            o, { VapourLineName(cond, unit, o.logarithm) },
            [&](double T) {
                const FormsVapour v = VapourOfForms(forms, cond, T);
                try {
                    return std::vector<std::string> {
                        v.AnyCovered ? RealToStrG(7, PressureFromLn(v.LnTotal, unit, o.logarithm), sep) : W("ошибка")
                    };
                } catch (const Error&) {
                    return std::vector<std::string> { W("ошибка") };
                }
            },
            sep, vapourLine);
        return 0;
    }
    const double T = o.t ? Kelvins(*o.t, "--T") : 298.15;
    const FormsVapour v = VapourOfForms(forms, cond, T);
    if (!v.AnyCovered)
        throw Error(W("Ни у одной формы пара нет полинома при ") + celsius(T));
    bool inRange = v.CondensedInRange;
    for (const auto& part : v.Parts)
        inRange = inRange && part.Covered;
    const std::string total = RealToStrG(7, PressureFromLn(v.LnTotal, unit, o.logarithm), sep);
    Print(vapourLine);
    Print(WinToUtf8(total) + (inRange ? "" : "\t(вне интервалов полиномов)") + "\n");
    if (o.t) // each form's partial pressure, in the same unit
        for (const auto& part : v.Parts)
            Print(WinToUtf8("# " + part.Form.Gas->Name + "\t"
                      + (part.Covered ? RealToStrG(7, PressureFromLn(part.LnPressure, unit, o.logarithm), sep)
                                      : W("вне интервала полиномов")))
                + "\n");
    return 0;
}

int Vapour(const Options& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
{
    if (o.positional.size() != 1)
        throw UsageError { "vapour ждёт одно имя конденсированного вещества" };
    if (!o.elements)
        throw UsageError { "vapour требует --elements" };
    const PressureUnit unit = ParseUnit(o);
    SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
    const std::string name = Utf8ToWin(o.positional[0]);
    const Substance* cond = FoundSubstances.FindByName(name);
    if (!cond)
        throw Error(W("Вещество ") + name + W(" не найдено среди веществ из указанных элементов"));
    if (cond->IsGas())
        throw Error(W("Вещество ") + name + W(" не конденсированное"));
    if (o.allForms)
        return VapourOfAllForms(o, *cond, unit, sep);
    const Substance* gas = FindGasPartner(FoundSubstances, *cond);
    if (!gas)
        throw Error(W("Среди найденных веществ нет газа того же состава, что ") + name);
    if (!PairUsable(*gas, *cond))
        throw Error(W("Газ того же состава носит то же имя ") + name + W(": выражение не различит их"));
    const std::string vapourLine = WinToUtf8(W("пар: ") + gas->Name) + "\n";

    if (o.boiling) {
        const long double p = BoilingPressure(o, unit);
        const auto T = BoilingTemperature(*gas, *cond, p, unit);
        if (!T)
            throw Error(W("Давление ") + RealToStrG(7, p, sep) + W(" не достигается в общем интервале полиномов ")
                + RealToStrF1(std::max(gas->MinT(), cond->MinT()) - static_cast<double>(TempOffset), sep) + "..."
                + RealToStrF1(std::min(gas->MaxT(), cond->MaxT()) - static_cast<double>(TempOffset), sep));
        Print(vapourLine);
        Print(WinToUtf8(RealToStrG(7, static_cast<long double>(*T) - TempOffset, sep)) + "\n");
        return 0;
    }
    if (o.pressure)
        throw UsageError { "--p только вместе с --boiling" };
    const auto e = VapourExpression(*gas, *cond, unit, o.logarithm);
    e->CheckError(); // a name the language cannot read
    return PrintValues(o, { e.get() }, { VapourLineName(*cond, unit, o.logarithm) }, sep, vapourLine);
}

// The points of the two series in the order the diagram keeps them (by composition).
struct PhaseRecorder : PhaseSink {
    std::vector<std::pair<long double, long double>> series[2];
    long double axisLo = 0, axisHi = 0;
    bool axis = false, cleared = false;
    std::string empty; // why no diagram (Windows-1251)
    void Add(int s, long double x, long double T)
    {
        auto& v = series[s];
        const auto at = std::upper_bound(v.begin(), v.end(), x, [](long double a, const auto& p) { return a < p.first; });
        v.insert(at, { x, T });
    }
    void AddPoint1(long double x, long double T) override { Add(0, x, T); }
    void AddPoint2(long double x, long double T) override { Add(1, x, T); }
    void ShowSeries(bool) override {}
    void SetAxisRange(long double lo, long double hi) override
    {
        axisLo = lo;
        axisHi = hi;
        axis = true;
    }
    void ClearSeries() override
    {
        series[0].clear();
        series[1].clear();
        cleared = true;
    }
    struct Point {
        std::string what; // Windows-1251
        long double x, T;
    };
    std::vector<Point> invariants;
    void Invariant(const std::string& what, long double x, long double T) override { invariants.push_back({ what, x, T }); }
    void NoDiagram(const std::string& reason) override { empty = reason; }
};

std::vector<long double> ParseConstants(const std::optional<std::string>& text, const char* option)
{
    std::vector<long double> c(4, 0);
    if (!text)
        return c;
    const auto items = SplitList(*text);
    if (items.size() != 4)
        throw UsageError { std::string(option) + " ждёт четыре числа: A1,B1,A2,B2" };
    for (std::size_t k = 0; k < 4; ++k) {
        try {
            c[k] = StrToReal(items[k]); // energies of the current unit, as R is
        } catch (const Error&) {
            throw UsageError { std::string("не число в ") + option + ": " + items[k] };
        }
    }
    return c;
}

int Phase(const Options& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
{
    if (o.positional.size() != 4)
        throw UsageError { "phase ждёт ИМЯ1 K1 ИМЯ2 K2" };
    if (!o.elements)
        throw UsageError { "phase требует --elements" };
    const std::string kind = o.kind.value_or("cigar"), model = o.model.value_or("ideal");
    if (kind != "cigar" && kind != "eutectic")
        throw UsageError { "вид диаграммы: cigar или eutectic, а не " + kind };
    if (model != "ideal" && model != "quasi" && model != "margules")
        throw UsageError { "модель: ideal, quasi или margules, а не " + model };
    if ((o.fit || o.fitParams) && model != "margules")
        throw UsageError { "--fit и --fit-params только с --model margules" };
    if (o.fitParams && !o.fit)
        throw UsageError { "--fit-params только вместе с --fit" };
    const auto transition = [](const std::string& text) {
        try {
            const double k = StrToReal(text);
            if (k == std::floor(k) && k >= 1 && k <= 8)
                return static_cast<int>(k);
        } catch (const Error&) {
        }
        throw UsageError { "номер полинома перехода — целое от 1 до 8, а не " + text };
    };
    const int k1 = transition(o.positional[1]), k2 = transition(o.positional[3]);
    SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
    const auto find = [](const std::string& utf8) -> const Substance& {
        const std::string name = Utf8ToWin(utf8);
        const Substance* s = FoundSubstances.FindByName(name);
        if (!s)
            throw Error(W("Вещество ") + name + W(" не найдено среди веществ из указанных элементов"));
        if (s->IsGas())
            throw Error(W("Вещество ") + name + W(" не конденсированное"));
        return *s;
    };
    const Substance &s1 = find(o.positional[0]), &s2 = find(o.positional[2]);
    PhaseComponent c1 = MakeComponent(s1, k1), c2 = MakeComponent(s2, k2);
    const auto consts1 = ParseConstants(o.const1, "--const1"), consts2 = ParseConstants(o.const2, "--const2");
    // The constants are energies of the current unit, as the window's fields take them.
    c1.A1 = consts1[0], c1.B1 = consts1[1], c1.A2 = consts1[2], c1.B2 = consts1[3];
    c2.A1 = consts2[0], c2.B1 = consts2[1], c2.A2 = consts2[2], c2.B2 = consts2[3];
    for (const Substance* s : { &s1, &s2 }) {
        const int k = s == &s1 ? k1 : k2;
        if (s->Poly(k).Phase == s->Poly(k + 1).Phase)
            std::fprintf(stderr, "termika-cli: предупреждение: у %s полиномы %d и %d одной фазы (%s)\n",
                WinToUtf8(s->Name).c_str(), k, k + 1, WinToUtf8(PhaseName(s->Poly(k).Phase)).c_str());
    }
    const IniFile ini(UserConfigDir() / "termika.ini");
    const StartupSettings st = LoadSettings(ini);
    PhaseJob job = MakeJob(c1, c2, model == "quasi", kind == "eutectic" ? PhaseKind::Eutectic : PhaseKind::Cigar,
        st.SecantT1, st.SecantT2, 0);
    job.Margules = model == "margules";
    const auto num = [sep](long double v) { return WinToUtf8(RealToStrG(7, v, sep)); };
    const auto temp = [&num](long double T) { return num(T - TempOffset); }; // in the unit of --celsius
    std::string fitted;
    if (o.fit) {
        std::ifstream in(fs::path(*o.fit), std::ios::binary);
        if (!in)
            throw Error(W("Не могу открыть файл ") + Utf8ToWin(*o.fit));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FitChoice choice = DefaultFitChoice(job.Kind);
        if (o.fitParams) {
            choice = { false, false, false, false, true };
            for (const std::string& item : SplitList(*o.fitParams)) {
                if (item == "A1")
                    choice.A1 = true;
                else if (item == "B1")
                    choice.B1 = true;
                else if (item == "A2")
                    choice.A2 = true;
                else if (item == "B2")
                    choice.B2 = true;
                else if (item == "separate")
                    choice.Symmetric = false;
                else
                    throw UsageError { "--fit-params: A1, B1, A2, B2 и separate, а не " + item };
            }
        }
        const FitResult f = FitMargules(job, ReadMeasuredPoints(Utf8ToWin(text)), choice);
        if (f.Constants.empty())
            throw Error(f.Problem);
        for (const FittedConstant& c : f.Constants)
            fitted += "# " + WinToUtf8(c.Name) + "\t" + num(c.Value) + "\t± "
                + (std::isfinite(static_cast<double>(c.StdError)) ? num(c.StdError) : std::string("-")) + "\n";
        fitted += "# невязка, K\t" + num(f.RmsKelvins) + "\t" + std::to_string(f.Points) + " точек\n";
        if (!f.Problem.empty())
            fitted += "# подбор: " + WinToUtf8(f.Problem) + "\n";
        job = f.Job;
        c1 = job.Comp1;
        c2 = job.Comp2;
    }
    PhaseRecorder r;
    StopSignal stop;
    RunPhaseJob(job, r, stop);

    const std::string modelName = model == "margules" ? "Маргулес\n"
        : model == "quasi" && kind != "eutectic"      ? "квазирегулярные растворы\n"
                                                      : "совершенные растворы\n";
    std::string out = fitted + (kind == "eutectic" ? "# Эвтектика\t" : "# Сигара\t") + modelName;
    for (const PhaseComponent* c : { &c1, &c2 })
        out += "# " + WinToUtf8(c->Name) + "\t" + std::to_string(c->LowerPoly) + "-" + std::to_string(c->UpperPoly) + "\t"
            + temp(c->TTrans) + "\n";
    if (r.series[0].empty() && r.series[1].empty()) {
        out += "# пусто: ";
        out += &s1 == &s2 ? "одно и то же вещество дважды"
            : !r.empty.empty() ? WinToUtf8(r.empty)
            : r.cleared   ? "ошибка арифметики при построении эвтектики"
                          : "ни одной точки";
        Print(out + "\n");
        return 0;
    }
    if (r.axis)
        out += "# T\t" + temp(r.axisLo) + "\t" + temp(r.axisHi) + "\n";
    if (kind == "eutectic" && !job.Margules)
        if (const auto Te = EutecticTemperature(job))
            out += "# Te\t" + temp(*Te) + "\t" + num(K(job, job.Comp2, *Te)) + "\n";
    for (const auto& p : r.invariants)
        out += "# " + WinToUtf8(p.what) + "\t" + temp(p.T) + "\t" + num(p.x) + "\n";
    out += "серия\tx\tT\n";
    for (int s = 0; s < 2; ++s)
        for (const auto& [x, T] : r.series[s])
            out += std::to_string(s + 1) + "\t" + num(x) + "\t" + temp(T) + "\n";
    Print(out);
    return 0;
}

// The balanced equation, the functions at a temperature or over a range, the K = 1 temperatures.
int ReactionCommand(const Options& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
{
    if (o.positional.empty())
        throw UsageError { "reaction ждёт уравнение реакции" };
    if (!o.elements)
        throw UsageError { "reaction требует --elements" };
    std::string utf8;
    for (const std::string& part : o.positional) // an equation typed without quotes comes in parts
        utf8 += (utf8.empty() ? "" : " ") + part;
    const std::string text = Utf8ToWin(ArrowsToEquals(utf8));
    SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
    Reaction r;
    try {
        r = ParseReaction(text, FoundSubstances);
    } catch (const ReactionError& e) {
        if (e.Position > 0)
            FailedAt(e.what(), text, e.Position);
        throw;
    }
    std::vector<double> temperatures;
    if (o.tFrom || o.tTo || o.tStep) {
        temperatures = RangeTemperatures(o, 1e6, "миллиона");
    } else {
        temperatures.push_back(o.t ? Kelvins(*o.t, "--T") : 298.15);
    }
    const auto num = [sep](long double v) { return RealToStrG(7, v, sep); };
    Print(WinToUtf8(W("реакция:\t") + r.Equation()) + "\nT\tΔCp\tΔH\tΔS\tΔG\tlgK\n");
    std::string out;
    for (const double T : temperatures) {
        out += num(static_cast<long double>(T) - TempOffset);
        try {
            const ReactionValues v = r.At(T);
            const std::string mark = v.InRange ? "" : "*";
            for (long double x : { v.Cp, v.H, v.S, v.G, v.LgK })
                out += "\t" + num(x) + mark;
        } catch (const MathError&) {
            for (int k = 0; k < 5; ++k)
                out += "\t" + W("ошибка");
        }
        out += "\n";
    }
    if (!(r.MinT() < r.MaxT()))
        out += W("# нет общего интервала температур у веществ реакции\n");
    for (const double T : EquilibriumTemperatures(r))
        out += "# K=1\t" + num(T - TempOffset) + "\n";
    Print(WinToUtf8(out));
    return 0;
}

// "NAME:AMOUNT,..." or "SYM:AMOUNT,...": the items with their amounts.
std::vector<std::pair<std::string, double>> AmountList(const std::string& text, const char* option)
{
    std::vector<std::pair<std::string, double>> items;
    for (const std::string& item : SplitList(text)) {
        const auto colon = item.rfind(':');
        if (colon == std::string::npos || colon == 0)
            throw UsageError { std::string(option) + ": ожидается ИМЯ:КОЛИЧЕСТВО через запятую, а не " + item };
        double amount = 0;
        try {
            amount = StrToReal(item.substr(colon + 1));
        } catch (const Error&) {
            throw UsageError { std::string(option) + ": не число в " + item };
        }
        if (!(amount >= 0))
            throw UsageError { std::string("количество не может быть отрицательным: ") + item };
        items.push_back({ item.substr(0, colon), amount });
    }
    if (items.empty())
        throw UsageError { std::string(option) + ": пусто" };
    return items;
}

ElementAmounts AtomsOption(const std::string& text, const char* option)
{
    ElementAmounts atoms;
    for (const auto& [symbol, amount] : AmountList(text, option)) {
        const int n = ElementBySymbol(symbol);
        if (n == 0)
            throw UsageError { "неизвестный элемент " + symbol };
        atoms.push_back({ n, amount });
    }
    return atoms;
}

// One atmosphere in the unit of --unit (atm by default).
double UnitsPerAtmosphere(const Options& o)
{
    const std::string unit = o.unit.value_or("atm");
    if (unit == "pa")
        return 101325;
    if (unit == "bar")
        return 1.01325;
    if (unit == "mmhg")
        return 760;
    if (unit != "atm")
        throw UsageError { "единица давления: atm, pa, bar или mmhg, а не " + unit };
    return 1;
}

// The pressure of --p in atmospheres (1 atm without --p).
double PressureInAtmospheres(const Options& o)
{
    const double perAtm = UnitsPerAtmosphere(o);
    double p = perAtm;
    if (o.pressure) {
        try {
            p = StrToReal(*o.pressure);
        } catch (const Error&) {
            throw UsageError { "не число после --p: " + *o.pressure };
        }
    }
    if (!(p > 0))
        throw UsageError { "давление должно быть положительным" };
    return p / perAtm;
}

// The rows of one state, largest amount first, the small ones left out.
std::string StateText(const EquilibriumResult& r, double minFraction, const std::string& pText, char sep)
{
    const auto num = [sep](double v) { return WinToUtf8(RealToStrG(7, v, sep)); };
    std::string out = "# T\t" + num(r.T - static_cast<double>(TempOffset)) + "\n# p\t" + pText + "\n";
    if (!r.LeftOut.empty()) {
        out += "# без полиномов при T\t";
        for (std::size_t k = 0; k < r.LeftOut.size(); ++k)
            out += (k ? "," : "") + WinToUtf8(r.LeftOut[k]->Name);
        out += "\n";
    }
    out += "вещество\tмоль\tдоля\n";
    std::vector<const EquilibriumSpecies*> shown;
    const double total = r.TotalMoles();
    for (const EquilibriumSpecies& sp : r.Species)
        if (sp.Moles > 0 && sp.Moles >= minFraction * total)
            shown.push_back(&sp);
    std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) { return a->Moles > b->Moles; });
    for (const EquilibriumSpecies* sp : shown)
        out += WinToUtf8(sp->Subject->Name) + (sp->Extrapolated ? "*" : "") + "\t" + num(sp->Moles) + "\t"
            + (sp->Gas ? num(sp->GasFraction) : std::string("конд")) + "\n";
    out += "# невязка\t" + num(r.Residual) + "\n";
    return out;
}

// Columns of substances present anywhere in a series of states, one row a state.
std::string SeriesText(const std::vector<std::string>& keys, const std::string& keyName,
    const std::vector<std::optional<EquilibriumResult>>& states, const std::vector<std::string>& faults,
    double minFraction, char sep)
{
    std::vector<const Substance*> columns;
    for (const auto& r : states) {
        if (!r)
            continue;
        const double total = r->TotalMoles();
        for (const EquilibriumSpecies& sp : r->Species)
            if (sp.Moles > 0 && sp.Moles >= minFraction * total
                && std::find(columns.begin(), columns.end(), sp.Subject) == columns.end())
                columns.push_back(sp.Subject);
    }
    std::string out = keyName;
    for (const Substance* s : columns)
        out += "\t" + WinToUtf8(s->Name);
    out += "\n";
    for (std::size_t i = 0; i < states.size(); ++i) {
        out += keys[i];
        if (!states[i]) {
            out += "\tошибка: " + faults[i] + "\n";
            continue;
        }
        for (const Substance* s : columns) {
            double moles = 0;
            for (const EquilibriumSpecies& sp : states[i]->Species)
                if (sp.Subject == s)
                    moles = sp.Moles;
            out += "\t" + WinToUtf8(RealToStrG(7, moles, sep));
        }
        out += "\n";
    }
    return out;
}

int EquilibriumCommand(const Options& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
{
    if (!o.positional.empty())
        throw UsageError { "equilibrium не принимает позиционных аргументов: " + o.positional[0] };
    if (!o.elements)
        throw UsageError { "equilibrium требует --elements" };
    if (static_cast<int>(o.mix.has_value()) + static_cast<int>(o.atoms.has_value()) + static_cast<int>(o.batch) != 1)
        throw UsageError { "нужно одно из: --mix, --atoms или --batch" };
    if (o.adiabatic && !o.mix)
        throw UsageError { "--adiabatic считает от смеси веществ --mix" };
    if (o.t0 && !o.adiabatic)
        throw UsageError { "--T0 только вместе с --adiabatic" };
    if (o.adiabatic && (o.t || o.tFrom || o.tTo || o.tStep))
        throw UsageError { "--adiabatic не сочетается с --T и --T-from/--T-to/--T-step" };
    if (o.batch && (o.tFrom || o.tTo || o.tStep))
        throw UsageError { "--batch считает при одной температуре --T" };
    double minFraction = 1e-12;
    if (o.minFraction) {
        try {
            minFraction = StrToReal(*o.minFraction);
        } catch (const Error&) {
            throw UsageError { "не число после --min-fraction: " + *o.minFraction };
        }
        if (!(minFraction >= 0))
            throw UsageError { "--min-fraction не может быть отрицательным" };
    }
    const double P = PressureInAtmospheres(o);
    // As computed: 1 atm unless --p, in the unit of --unit.
    const std::string pText = WinToUtf8(RealToStrG(7, P * UnitsPerAtmosphere(o), sep)) + " " + o.unit.value_or("atm");
    SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
    const auto find = [](const std::string& utf8) -> const Substance* {
        const Substance* s = FoundSubstances.FindByName(Utf8ToWin(utf8));
        if (!s)
            throw Error(W("Вещество ") + Utf8ToWin(utf8) + W(" не найдено среди веществ из указанных элементов"));
        return s;
    };
    std::vector<std::pair<const Substance*, double>> mixture;
    if (o.mix)
        for (const auto& [name, amount] : AmountList(*o.mix, "--mix"))
            mixture.push_back({ find(name), amount });
    // Candidates: the found substances of the mixture's elements, narrowed by --species and --exclude.
    const auto candidatesFor = [&](const ElementAmounts& elements) {
        std::vector<const Substance*> c;
        if (o.species) {
            for (const std::string& name : SplitList(*o.species))
                c.push_back(find(name));
        } else {
            c = CandidatesOf(FoundSubstances, elements);
        }
        if (o.exclude)
            for (const std::string& name : SplitList(*o.exclude)) {
                const Substance* out = find(name);
                c.erase(std::remove(c.begin(), c.end(), out), c.end());
            }
        return c;
    };

    if (o.batch) {
        const double T = o.t ? Kelvins(*o.t, "--T") : 298.15;
        EquilibriumSolver solver;
        std::vector<std::string> keys, faults;
        std::vector<std::optional<EquilibriumResult>> states;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, stdin)) {
            std::string line = buffer;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (line.empty())
                continue;
            keys.push_back(line);
            faults.emplace_back();
            try {
                EquilibriumProblem p;
                p.T = T;
                p.P = P;
                p.Elements = AtomsOption(line, "строка ввода");
                p.Extrapolate = o.extrapolate;
                p.Candidates = candidatesFor(p.Elements);
                states.push_back(solver.Solve(p));
            } catch (const UsageError& e) {
                states.emplace_back();
                faults.back() = e.message;
            } catch (const std::exception& e) {
                states.emplace_back();
                faults.back() = dynamic_cast<const Error*>(&e) ? WinToUtf8(e.what()) : e.what();
            }
        }
        Print(SeriesText(keys, "состав", states, faults, minFraction, sep));
        return 0;
    }

    EquilibriumProblem p;
    p.P = P;
    p.Extrapolate = o.extrapolate;
    p.Elements = o.mix ? AmountsOfMixture(mixture) : AtomsOption(*o.atoms, "--atoms");
    p.Candidates = candidatesFor(p.Elements);
    if (o.adiabatic) {
        const double T0 = o.t0 ? Kelvins(*o.t0, "--T0") : 298.15;
        const AdiabaticResult a = AdiabaticTemperature(mixture, T0, P, p.Candidates, o.extrapolate);
        Print(StateText(a.State, minFraction, pText, sep));
        if (a.PartialTransition)
            Print("# энтальпия достигается при частичном фазовом переходе при этой T\n");
        return 0;
    }
    if (o.tFrom || o.tTo || o.tStep) {
        EquilibriumSolver solver;
        std::vector<std::string> keys, faults;
        std::vector<std::optional<EquilibriumResult>> states;
        for (const double T : RangeTemperatures(o, 1e5, "100000")) {
            p.T = T;
            keys.push_back(WinToUtf8(RealToStrG(7, p.T - static_cast<double>(TempOffset), sep)));
            faults.emplace_back();
            try {
                states.push_back(solver.Solve(p));
            } catch (const Error& e) {
                states.emplace_back();
                faults.back() = WinToUtf8(e.what());
            }
        }
        Print(SeriesText(keys, "T", states, faults, minFraction, sep));
        return 0;
    }
    p.T = o.t ? Kelvins(*o.t, "--T") : 298.15;
    Print(StateText(EquilibriumSolver().Solve(p), minFraction, pText, sep));
    return 0;
}

int Add(const Options& o, const DatabaseSet& set)
{
    if (o.positional.size() != 1)
        throw UsageError { "add ждёт одну формулу" };
    if (!o.state || (*o.state != "gas" && *o.state != "cond"))
        throw UsageError { "add требует --state gas или --state cond" };
    const bool gas = *o.state == "gas";
    if (gas && o.density)
        throw UsageError { "--density только для конденсированного вещества" };
    if (!gas && (o.diameter || o.charT))
        throw UsageError { "--diameter и --char-T только для газа" };
    const auto number = [](const std::string& text, const char* what) {
        try {
            const double v = StrToReal(text);
            if (!(std::fabs(v) <= FLT_MAX))
                throw Error(W("вне диапазона"));
            return v;
        } catch (const Error&) {
            throw UsageError { std::string("не число (или вне диапазона одинарной точности): ") + what + " " + text };
        }
    };
    std::unique_ptr<Substance> s;
    if (gas) {
        auto g = std::make_unique<GasSubstance>();
        g->Diameter = o.diameter ? static_cast<float>(number(*o.diameter, "--diameter")) : 0.0f;
        g->CharTemp = o.charT ? static_cast<float>(number(*o.charT, "--char-T")) : 0.0f;
        s = std::move(g);
    } else {
        auto c = std::make_unique<CondSubstance>();
        c->Density = o.density ? static_cast<float>(number(*o.density, "--density")) : 0.0f;
        s = std::move(c);
    }
    const std::string formula = Utf8ToWin(o.positional[0]);
    // The formula is part of the command line: a fault in it is a usage error, as an unknown
    // element is in every other command.
    if (formula.size() > 20)
        throw UsageError { "Формула длиннее 20 символов: " + o.positional[0] };
    s->Formula = formula;
    s->DbIndex = 0;
    s->IndexPos = -1; // new: appended
    s->EngName = Utf8ToWin(o.nameEn.value_or("")).substr(0, 45);
    s->RusName = Utf8ToWin(o.nameRu.value_or("")).substr(0, 45);
    s->Source = Utf8ToWin(o.source.value_or(""));
    try {
        s->Comp = ParseFormula(formula);
    } catch (const Error& e) {
        throw UsageError { WinToUtf8(e.what()) };
    }
    s->Comp[10] = gas ? kStateGas : kStateCondensed;
    s->Mass = CompositionMass(s->Comp);
    if (o.polys.empty()) // the editing window cannot make one either
        throw UsageError { "add требует хотя бы один --poly: вещество без полиномов не имеет функций" };
    if (o.polys.size() > static_cast<std::size_t>(kMaxPolys))
        throw UsageError { "не больше девяти полиномов" };
    for (const std::string& text : o.polys) {
        const auto items = SplitList(text);
        if (items.size() != 9)
            throw UsageError { "--poly ждёт девять чисел: Tmin,Tmax,f1,...,f7 (" + text + ")" };
        PolyRec& p = s->Poly(++s->PolyCount);
        p.Tmin = static_cast<float>(number(items[0], "Tmin"));
        p.Tmax = static_cast<float>(number(items[1], "Tmax"));
        for (std::size_t k = 0; k < 7; ++k) { // typed in the unit of --calorie, stored in joules
            const double f = number(items[k + 2], "f") / static_cast<double>(EnergyFactor);
            if (!(std::fabs(f) <= FLT_MAX))
                throw UsageError { "вне диапазона одинарной точности в джоулях: f " + items[k + 2] };
            p.f[k] = static_cast<float>(f);
        }
    }
    CheckPolynomials(std::span<const PolyRec>(s->Polys.data(), static_cast<std::size_t>(s->PolyCount)));
    s->Name = CheckNewName(formula, NamesInDatabase(set, 0));
    SaveSubstance(set, *s);
    Print(WinToUtf8(s->Name) + "\n");
    return 0;
}

int ImportCommand(const Options& o, const DatabaseSet& set, char sep)
{
    if (o.positional.size() != 1)
        throw UsageError { "import ждёт один файл" };
    std::optional<import::CoefficientFormat> format;
    if (o.format) {
        format = import::FormatByName(*o.format);
        if (!format)
            throw UsageError { "формат: nasa7, nasa9 или shomate, а не " + *o.format };
    }
    if (o.clash && *o.clash != "skip" && *o.clash != "suffix")
        throw UsageError { "--clash: skip или suffix, а не " + *o.clash };
    const auto clash = o.clash && *o.clash == "suffix" ? import::NameClash::Suffix : import::NameClash::Skip;
    const fs::path path(o.positional[0]);
    // The whole file is read and fitted before anything is written: a fault writes nothing.
    const import::CoefficientFile file = import::ReadCoefficientFile(path, format);
    const import::ImportPlan plan = import::PlanImport(file.species, NamesInDatabase(set, 0));
    std::string out;
    std::size_t written = 0, skipped = 0;
    if (o.dryRun) {
        std::string notes;
        for (const import::ImportCandidate& c : plan.items) {
            out += import::ImportReportLine(c, sep) + "\n";
            if (!c.problem.empty() || (c.nameTaken && clash == import::NameClash::Skip)) {
                notes += "# пропущено " + WinToUtf8(c.name) + ": "
                    + (c.problem.empty() ? "такое имя уже есть в пользовательской базе данных" : WinToUtf8(c.problem))
                    + "\n";
                ++skipped;
            } else {
                ++written;
            }
        }
        out += notes + "# без записи (--dry-run): записано было бы " + std::to_string(written) + ", пропущено "
            + std::to_string(skipped) + "\n";
        Print(out);
        return 0;
    }
    const import::ImportOutcome r = import::WriteImport(set, plan, std::vector<bool>(plan.items.size(), true), clash);
    // The lines name what was stored: a name numbered on a clash is the one written.
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        import::ImportCandidate c = plan.items[i];
        if (!r.items[i].name.empty()) {
            c.name = r.items[i].name;
            c.formula = r.items[i].formula;
        }
        out += import::ImportReportLine(c, sep) + "\n";
    }
    for (const auto& [name, why] : r.skipped)
        out += "# пропущено " + WinToUtf8(name) + ": " + WinToUtf8(why) + "\n";
    out += "# записано " + std::to_string(r.written.size()) + ", пропущено " + std::to_string(r.skipped.size()) + "\n";
    Print(out);
    return 0;
}

int ElementCommand(const Options& o, const DatabaseSet& set, char sep)
{
    if (o.positional.size() != 1)
        throw UsageError { "element ждёт символ или номер элемента" };
    const std::string& what = o.positional[0];
    int n = ElementBySymbol(what);
    if (n == 0 && !what.empty() && what.find_first_not_of("0123456789") == std::string::npos && what.size() <= 3)
        n = std::stoi(what);
    if (n < 1 || n > kElementCount) // a fault of the command line, as in every other command
        throw UsageError { "неизвестный элемент " + what + " (символ, например Fe, или номер от 1 до 109)" };
    // The element files lie with the shipped databases.
    const fs::path dir = set.Directory(1);
    const ElementInfo info = ReadElementInfo(dir / "element.bas", n);
    const std::vector<IsotopeRec> isotopes = ReadIsotopes(dir / "izotop.bas", info);
    const ElementTexts t = MakeElementTexts(n, info, sep);
    std::string out;
    const auto line = [&out](const std::string& name, const std::string& value, const std::string& unit = {}) {
        out += name + "\t" + value + (unit.empty() || value.empty() || value == "n/a" ? "" : " " + unit) + "\n";
    };
    line(W("Символ"), t.Symbol);
    line(W("Название"), TrimText(t.RusName));
    line(W("Английское название"), TrimText(t.EngName));
    line(W("Порядковый номер"), t.Number);
    line(W("Атомная масса (таблица)"), t.Mass, W("а.е.м."));
    for (const ElementField& f : t.Fields)
        line(f.Name, f.Text, f.Unit);
    line(W("В год его производится"), info.ProductionPerYear, W("тонн"));
    line(W("Производство"), info.Production);
    line(W("Использование"), info.Use);
    out += W("Изотопы") + ":\n";
    for (const IsotopeRec& i : isotopes) {
        std::string massNumber = "?";
        try {
            massNumber = std::to_string(std::lround(StrToReal(i.Mass))); // the mass as stored, then rounded
        } catch (const Error&) {
        }
        out += massNumber + "\t" + i.Mass + "\t" + i.Abundance + "\t" + i.HalfLife + "\t" + i.Decay + "\n";
    }
    Print(WinToUtf8(out));
    return 0;
}

int Run(int argc, char** argv)
{
    const Options o = ParseArgs(argc, argv);
    if (o.version) {
        Print("termika-cli " TERMIKA_VERSION "\n");
        return 0;
    }
    if (o.help) {
        Print(o.command.empty() ? kUsage : CommandHelp(o.command));
        return 0;
    }
    ApplyEnergyUnit(o.calorie);
    if (o.celsius)
        SetCelsius();
    else
        SetKelvin();
    // Temperatures are checked before anything is printed, so that a fault leaves stdout empty.
    for (const auto& [field, option] :
        { std::pair { &o.t, "--T" }, { &o.tFrom, "--T-from" }, { &o.tTo, "--T-to" }, { &o.t0, "--T0" } })
        if (*field)
            Kelvins(**field, option);
    const char sep = DefaultDecimalSeparator();
    const DatabaseSet set = MakeDatabaseSet(o, argv[0]);
    const DatabaseMask dbs = ParseDatabases(o, set);

    if (o.command == "search") {
        if (o.elements)
            throw UsageError { "search принимает элементы без --elements: termika-cli search H O" };
        if (o.positional.empty())
            throw UsageError { "search ждёт символы элементов: termika-cli search H O" };
        const ElementSet selection = ParseElements(o.positional);
        const auto preview = PreviewSearch(set, selection, dbs);
        SearchSubstances(set, selection, dbs, FoundSubstances);
        if (o.names) {
            // For scripts and the shell's completion: the loaded names alone.
            for (std::size_t i = 0; i < FoundSubstances.Count(); ++i)
                Print(WinToUtf8(FoundSubstances.At(i).Name) + "\n");
            return 0;
        }
        Print(cli::FormatSearch(preview, FoundSubstances, sep));
        return 0;
    }
    if (o.command == "info") {
        if (o.positional.size() != 1)
            throw UsageError { "info ждёт одно имя вещества" };
        if (!o.elements)
            throw UsageError { "info требует --elements" };
        const ElementSet selection = ParseElements(SplitList(*o.elements));
        SearchSubstances(set, selection, dbs, FoundSubstances);
        const std::string name = Utf8ToWin(o.positional[0]);
        const Substance* s = FoundSubstances.FindByName(name);
        if (!s)
            throw Error(W("Вещество ") + name + W(" не найдено среди веществ из указанных элементов"));
        Print(cli::FormatInfo(*s, sep));
        return 0;
    }
    if (o.command == "eval")
        return Eval(o, set, dbs, sep);
    if (o.command == "vapour")
        return Vapour(o, set, dbs, sep);
    if (o.command == "phase")
        return Phase(o, set, dbs, sep);
    if (o.command == "reaction")
        return ReactionCommand(o, set, dbs, sep);
    if (o.command == "equilibrium")
        return EquilibriumCommand(o, set, dbs, sep);
    if (o.command == "add")
        return Add(o, set);
    if (o.command == "element")
        return ElementCommand(o, set, sep);
    if (o.command == "import")
        return ImportCommand(o, set, sep);
    throw UsageError { "неизвестная команда " + o.command };
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        // One line of usage; --help prints the whole.
        std::fprintf(stderr, "termika-cli: %s\n%sПодробнее: termika-cli %s--help\n", EscapeControls(e.message).c_str(),
            UsageLineOf(RunningCommand).c_str(), RunningCommand.empty() ? "" : (RunningCommand + " ").c_str());
        return 2;
    } catch (const std::exception& e) {
        PrintError(e);
        return 1;
    }
}
