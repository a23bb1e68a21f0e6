// The usage text of termika-cli and the parts of it that each command's help and usage
// errors show.

#include "cli_common.h"

namespace termika::cli {

// Full help text, which UsageOf and CommandHelp cut apart by layout alone, so its layout must be
// kept. Each usage block starts "  termika-cli COMMAND " and continues on lines indented 19
// spaces. Each description starts "\n  COMMAND " at the left margin and continues on lines
// indented 12 spaces. A blank line ends the usage section and another ends the last description.
// The heading "Параметры всех команд:" must stay, because CommandHelp copies everything from it to
// the end.
const char* const kUsage = R"(Использование:
  termika-cli search СИМВОЛ... [--db СПИСОК] [--names]
  termika-cli info ИМЯ --elements СИМВОЛ,СИМВОЛ... [--db СПИСОК]
  termika-cli eval ВЫРАЖЕНИЕ... [--elements СИМВОЛ,...] [--db СПИСОК]
                   [--T T | --T-from T1 --T-to T2 --T-step ШАГ]
  termika-cli vapour ИМЯ --elements СИМВОЛ,... [--db СПИСОК] [--unit atm|pa|bar|mmhg] [--log]
                   [--T T | --T-from T1 --T-to T2 --T-step ШАГ] [--boiling [--p P]] [--all-forms]
  termika-cli phase ИМЯ1 K1 ИМЯ2 K2 --elements СИМВОЛ,... [--db СПИСОК] [--kind cigar|eutectic]
                   [--model ideal|quasi|margules] [--const1 A1,B1,A2,B2] [--const2 A1,B1,A2,B2]
                   [--fit ФАЙЛ [--fit-params A1,B1,A2,B2,separate]]
  termika-cli reaction УРАВНЕНИЕ --elements СИМВОЛ,... [--db СПИСОК]
                   [--T T | --T-from T1 --T-to T2 --T-step ШАГ]
  termika-cli equilibrium --elements СИМВОЛ,... (--mix ИМЯ:МОЛЬ,... | --atoms СИМВОЛ:МОЛЬ,... | --batch)
                   [--db СПИСОК] [--T T | --T-from T1 --T-to T2 --T-step ШАГ | --adiabatic [--T0 T]]
                   [--p P] [--unit atm|pa|bar|mmhg] [--species ИМЯ,...] [--exclude ИМЯ,...]
                   [--min-fraction X] [--extrapolate]
  termika-cli add ФОРМУЛА --state gas|cond [--name-en ТЕКСТ] [--name-ru ТЕКСТ] [--source ТЕКСТ]
                   [--poly Tmin,Tmax,f1,f2,f3,f4,f5,f6,f7]... [--diameter D --char-T E | --density RHO]
  termika-cli import ФАЙЛ [--format nasa7|nasa9|shomate] [--dry-run] [--clash skip|suffix]
  termika-cli remove ИМЯ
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
            (с --calorie — в калориях); строки "# K=1" — температуры, где ΔG = 0
  equilibrium  равновесный состав смеси при T (по умолчанию 298.15 K) и давлении --p
            (в единице --unit, по умолчанию atm): газы — идеальная смесь,
            конденсированные вещества — чистые фазы; кандидаты — все найденные вещества из
            элементов смеси (--species — только эти, --exclude — кроме этих). Строки "# T",
            "# p", затем "вещество моль доля" (доля в газе или "конд"), по убыванию, без
            веществ меньше --min-fraction (по умолчанию 1e-12) от всего; "# невязка" —
            наибольшая относительная ошибка баланса элементов. С --T-from/--T-to/--T-step —
            таблица: T и количество каждого вещества, моль; --adiabatic — адиабатическая
            температура продуктов смеси --mix, взятой при --T0 (по умолчанию 298.15 K);
            --batch — составы --atoms из строк стандартного ввода, по строке количеств на
            каждый (пустой ввод — ошибка); --extrapolate — вещества и вне интервала своих полиномов (помечены "*");
            давление по умолчанию 1 атм
  add       новое вещество в пользовательской базе данных (база 0); печатает его имя,
            затем "# записано: " и пути трёх файлов базы 0
  import    коэффициенты из файла (NASA-7 в формате CHEMKIN, NASA-9 или Shomate; формат
            узнаётся по тексту, --format задаёт его) в пользовательскую базу данных
            (база 0): полиномы подгоняются, как для базы 1 (газы — к 1 атм); заголовок и
            строка на вещество "имя формула газ|конд Tmin–Tmax макс.ΔCp,% макс.ΔG,Дж/моль", затем
            "# пропущено ИМЯ: причина" и "# записано N, пропущено M"; --dry-run —
            ничего не записывать; --clash — имя, которое уже есть в базе 0: skip —
            пропустить (по умолчанию), suffix — записать с номером (CH4[2]_0); последняя
            строка — "# записано: " и пути трёх файлов базы 0
  remove    убирает вещество ИМЯ (например Fe2O3_0) из пользовательской базы данных
            (база 0) — отмена add или import; печатает имя и "# записано: " с путём
            файла индекса
  element   справка по элементу (например Fe или 26): поля окна сведений об элементе,
            "название<TAB>значение единица", затем изотопы: массовое число, масса,
            распространённость, период полураспада, тип распада

Аргумент, который начинается с "-" (например выражение '-H2O_1.G'), пишут после "--".

Параметры всех команд:
  --db СПИСОК       номера баз через запятую: 0 пользовательская, 1 основная,
                    2 дополнительная, 3 доп. база (по умолчанию 0,1 из имеющихся)
  --calorie         энергия в калориях
  --celsius         температура в градусах Цельсия
  --data-dir КАТАЛОГ  каталог с файлами баз данных; add, import и remove меняют базу 0
                    этого каталога, только если в нём есть её файлы (file_1u.bas,
                    file_2u.bas, file_3u.bas), иначе — пользовательскую базу в
                    ~/.local/share/termika

Списки (--db, --elements, --mix, --atoms, --poly, --species, строки --batch и другие)
разделяются запятыми или ";"; с ";" числа пишут и с десятичной запятой:
--poly '298,15;1000;6,52;…', --mix 'N2_1:7,52;O2_1:2'.

Таблицы всех команд: между полями одна табуляция, первая строка называет столбцы
с единицами ("T, K", "ΔH, Дж/моль"), "*" за значением вне интервала полиномов.
Печатаются все строки таблицы или --batch; если в какой-то "ошибка", код возврата 1.
)";

std::string RunningCommand;

// Returns the usage block of one command without its two leading spaces and with a trailing
// newline, or an empty string for an empty or unknown command. With firstOnly set, only the first
// line comes back; otherwise the continuation lines come too. For example, "eval" gives
// "termika-cli eval ВЫРАЖЕНИЕ... [...]\n" followed by its "[--T T | ...]" line.
std::string UsageOf(const std::string& command, bool firstOnly)
{
    const std::string text = kUsage;
    const std::string head = "  termika-cli " + command + " ";
    // An empty command returns empty at once instead of searching for "  termika-cli  ".
    const auto at = command.empty() ? std::string::npos : text.find(head);
    if (at == std::string::npos)
        return {};
    // Continuation lines are indented past the program's name.
    auto end = text.find('\n', at);
    // A continuation line starts with 19 spaces, the width of "  termika-cli eval ". The next
    // command's line starts with only two spaces, and the blank line after the last usage block
    // stops the loop as well.
    while (!firstOnly && text.compare(end + 1, 19, std::string(19, ' ')) == 0)
        end = text.find('\n', end + 1);
    // Starting at at+2 drops the indent, and the length stops before the closing newline, which is
    // added back. For example, "  termika-cli remove ИМЯ" becomes "termika-cli remove ИМЯ\n".
    return text.substr(at + 2, end - at - 2) + "\n";
}

// Gives the first usage line under an "Использование: " prefix, or an empty string when the
// command is unknown, so callers can test for that.
std::string UsageLineOf(const std::string& command)
{
    const std::string usage = UsageOf(command, true);
    return usage.empty() ? std::string() : "Использование: " + usage;
}

// Builds a command's help from the heading, its whole usage block, a blank line, its description
// and the common options section. For an unknown command the usage part is empty and the
// description is skipped, but the common options are still printed.
std::string CommandHelp(const std::string& command)
{
    const std::string text = kUsage;
    // Only the first usage line needs the "  " put back, because its continuation lines keep their
    // own 19-space indent.
    std::string help = "Использование:\n  " + UsageOf(command, false) + "\n";
    // The description: its first line names the command at the left margin, the rest are indented.
    const std::string head = "\n  " + command + " ";
    auto at = text.find(head);
    if (at != std::string::npos) {
        auto end = text.find('\n', at + 1);
        // Description lines continue while they start with 12 spaces, the width of the "  search
        // " column. The blank line before "Аргумент, который…" ends the element description.
        while (text.compare(end + 1, 12, std::string(12, ' ')) == 0)
            end = text.find('\n', end + 1);
        // Starting at at+1 skips the newline that was matched at the front of head, and the length
        // end-at includes the line's final newline. The added "\n" then leaves a blank line before
        // the common options.
        help += text.substr(at + 1, end - at) + "\n";
    }
    // If this heading is ever removed from kUsage, find returns npos and substr throws
    // std::out_of_range.
    help += text.substr(text.find("Параметры всех команд:"));
    return help;
}

} // namespace termika::cli
