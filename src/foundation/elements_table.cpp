/*
 * Keeps the element data as a constant table of UTF-8 literals. On first use it builds from them
 * the padded Windows-1251 records that callers receive. Every lookup by number passes the same
 * 1..109 check before indexing from zero. The periodic grid is a separate constant array of
 * element numbers read by row and column. Button colours come from inclusive number ranges tested
 * in order, and symbol lookup scans the built records.
 */
#include "foundation/elements_table.h"

#include "foundation/codepage.h"

#include <array>
#include <stdexcept>

namespace termika {
namespace {

    // Plain literals keep the whole array constexpr. Conversion and padding happen only when Table
    // runs.
    struct Row {
        const char* symbol;
        const char* rus; // UTF-8; an empty text stands for a name of blanks only
        const char* eng;
        double mass;
    };

    // clang-format off
    constexpr std::array<Row, kElementCount> kRows = {{
        {"H", "Водород", "Hydrogen", 1.008},         {"He", "Гелий", "Helium", 4.003},
        {"Li", "Литий", "Lithium", 6.941},           {"Be", "Бериллий", "Beryllium", 9.012},
        {"B", "Бор", "Boron", 10.811},               {"C", "Углерод", "Carbon", 12.011},
        {"N", "Азот", "Nitrogen", 14.007},           {"O", "Кислород", "Oxygen", 15.999},
        {"F", "Фтор", "Fluorine", 18.998},           {"Ne", "Неон", "Neon", 20.180},
        {"Na", "Натрий", "Sodium", 22.990},          {"Mg", "Магний", "Magnesium", 24.305},
        {"Al", "Алюминий", "Aluminum", 26.982},      {"Si", "Кремний", "Silicon", 28.086},
        {"P", "Фосфор", "Phosphorus", 30.974},       {"S", "Сера", "Sulfur", 32.066},
        {"Cl", "Хлор", "Chlorine", 35.453},          {"Ar", "Аргон", "Argon", 39.948},
        {"K", "Калий", "Potassium", 39.098},         {"Ca", "Кальций", "Calcium", 40.078},
        {"Sc", "Скандий", "Scandium", 44.956},       {"Ti", "Титан", "Titanium", 47.883},
        {"V", "Ванадий", "Vanadium", 50.942},        {"Cr", "Хром", "Chromium", 51.996},
        {"Mn", "Марганец", "Manganese", 54.938},     {"Fe", "Железо", "Iron", 55.847},
        {"Co", "Кобальт", "Cobalt", 58.933},         {"Ni", "Никель", "Nickel", 58.691},
        {"Cu", "Медь", "Copper", 63.546},            {"Zn", "Цинк", "Zinc", 65.392},
        {"Ga", "Галлий", "Gallium", 69.723},         {"Ge", "Германий", "Germanium", 72.612},
        {"As", "Мышьяк", "Arsenic", 74.922},         {"Se", "Селен", "Selenium", 78.963},
        {"Br", "Бром", "Bromine", 79.904},           {"Kr", "Криптон", "Krypton", 83.801},
        {"Rb", "Рубидий", "Rubidium", 85.468},       {"Sr", "Стронций", "Strontium", 87.621},
        {"Y", "Иттрий", "Yttrium", 88.906},          {"Zr", "Цирконий", "Zirconium", 91.224},
        {"Nb", "Ниобий", "Niobium", 92.906},         {"Mo", "Молибден", "Molybdenum", 95.941},
        {"Tc", "Технеций", "Technetium", 97.907},    {"Ru", "Рутений", "Ruthenium", 101.072},
        {"Rh", "Родий", "Rhodium", 102.906},         {"Pd", "Палладий", "Palladium", 106.421},
        {"Ag", "Серебро", "Silver", 107.868},        {"Cd", "Кадмий", "Cadmium", 112.411},
        {"In", "Индий", "Indium", 114.821},          {"Sn", "Олово", "Tin", 118.710},
        {"Sb", "Сурьма", "Antimony", 121.753},       {"Te", "Теллур", "Tellurium", 127.603},
        {"I", "Иод", "Iodine", 126.904},             {"Xe", "Ксенон", "Xenon", 131.292},
        {"Cs", "Цезий", "Cesium", 132.905},          {"Ba", "Барий", "Barium", 137.327},
        {"La", "Лантан", "Lanthanum", 138.906},      {"Ce", "Церий", "Cerium", 140.115},
        {"Pr", "Празеодим", "Praseodymium", 140.908}, {"Nd", "Неодим", "Neodymium", 144.008},
        {"Pm", "Прометий", "Promethium", 144.913},   {"Sm", "Самарий", "Samarium", 150.363},
        {"Eu", "Европий", "Europium", 151.965},      {"Gd", "Гадолиний", "Gadolinium", 157.253},
        {"Tb", "Тербий", "Terbium", 158.925},        {"Dy", "Диспрозий", "Dysprosium", 162.503},
        {"Ho", "Гольмий", "Holmium", 164.930},       {"Er", "Эрбий", "Erbium", 167.263},
        {"Tm", "Тулий", "Thulium", 168.934},         {"Yb", "Иттербий", "Ytterbium", 173.043},
        {"Lu", "Лютеций", "Lutetium", 174.967},      {"Hf", "Гафний", "Hafnium", 178.492},
        {"Ta", "Тантал", "Tantalum", 180.948},       {"W", "Вольфрам", "Tungsten", 183.853},
        {"Re", "Рений", "Rhenium", 186.207},         {"Os", "Осмий", "Osmium", 190.210},
        {"Ir", "Иридий", "Iridium", 192.223},        {"Pt", "Платина", "Platinum", 195.083},
        {"Au", "Золото", "Gold", 196.967},           {"Hg", "Ртуть", "Mercury", 200.593},
        {"Tl", "Таллий", "Thallium", 204.383},       {"Pb", "Свинец", "Lead", 207.210},
        {"Bi", "Висмут", "Bismuth", 208.980},        {"Po", "Полоний", "Polonium", 208.982},
        {"At", "Астат", "Astatine", 209.987},        {"Rn", "Радон", "Radon", 222.018},
        {"Fr", "Франций", "Francium", 223.020},      {"Ra", "Радий", "Radium", 226.025},
        {"Ac", "Актиний", "Actinium", 227.028},      {"Th", "Торий", "Thorium", 232.038},
        {"Pa", "Протактиний", "Proctactiniu", 231.036}, {"U", "Уран", "Uranium", 238.029},
        {"Np", "Нептуний", "Neptunium", 237.048},    {"Pu", "Плутоний", "Plutonium", 244.064},
        {"Am", "Америций", "Americium", 243.061},    {"Cm", "Кюрий", "Curium", 247.070},
        {"Bk", "Берклий", "Berkelium", 247.070},     {"Cf", "Калифорний", "Californium", 251.080},
        {"Es", "Эйнштейний", "Einsteinium", 252.083}, {"Fm", "Фермий", "Fermium", 257.095},
        {"Md", "Менделевий", "Mendelevium", 258.100}, {"No", "Нобелий", "Nobelium", 259.101},
        {"Lr", "Лоуренсий", "Lawrencium", 262.110},  {"Rf", "Резерфордий", "Rutherfordium", 261.110},
        {"Db", "Дубний", "Dubnium", 262.114},        {"Sg", "Сиборгий", "Seaborgium", 259.101},
        {"Bh", "Борий", "Bohrium", 262.110},         {"Hs", "Хассий", "Hassium", 261.110},
        {"Mt", "Мейтнерий", "Meitnerium", 262.114},
    }};

    // Row r, column c is returned by PeriodicLayout(r + 1, c + 1). Row 11 is all zeros, and rows
    // 12 and 13 hold 58..71 and 90..103 apart from the main grid. Each number 1..109 appears
    // exactly once.
    constexpr int kLayout[kLayoutRows][kLayoutColumns] = {
        { 1,  0,  0,   0,   0,  0,  0,  0,  0,  2,  0,   0,   0,   0},
        { 3,  4,  5,   6,   7,  8,  9,  0,  0, 10,  0,   0,   0,   0},
        {11, 12, 13,  14,  15, 16, 17,  0,  0, 18,  0,   0,   0,   0},
        {19, 20, 21,  22,  23, 24, 25, 26, 27, 28,  0,   0,   0,   0},
        {29, 30, 31,  32,  33, 34, 35,  0,  0, 36,  0,   0,   0,   0},
        {37, 38, 39,  40,  41, 42, 43, 44, 45, 46,  0,   0,   0,   0},
        {47, 48, 49,  50,  51, 52, 53,  0,  0, 54,  0,   0,   0,   0},
        {55, 56, 57,  72,  73, 74, 75, 76, 77, 78,  0,   0,   0,   0},
        {79, 80, 81,  82,  83, 84, 85,  0,  0, 86,  0,   0,   0,   0},
        {87, 88, 89, 104, 105, 106, 107, 108, 109, 0, 0,   0,   0,   0},
        { 0,  0,  0,   0,   0,  0,  0,  0,  0,  0,  0,   0,   0,   0},
        {58, 59, 60,  61,  62, 63, 64, 65, 66, 67, 68,  69,  70,  71},
        {90, 91, 92,  93,  94, 95, 96, 97, 98, 99, 100, 101, 102, 103},
    };
    // clang-format on

    std::string Padded(std::string text, std::size_t width)
    {
        // resize both pads and cuts: "Hydrogen" gains four blanks to reach 12, and
        // "Rutherfordium", with 13 letters, loses its last one.
        text.resize(width, ' ');
        return text;
    }

    const std::array<ElementRec, kElementCount>& Table()
    {
        // The lambda runs only on the first call. C++ runs this initialisation once even under
        // concurrent callers, and later calls return the same array.
        static const std::array<ElementRec, kElementCount> table = [] {
            std::array<ElementRec, kElementCount> t;
            for (std::size_t i = 0; i < kRows.size(); ++i) {
                t[i].Symbol = kRows[i].symbol;
                // W yields one byte per letter, so the width 11 counts characters. "Протактиний"
                // has exactly 11 and gains no blanks.
                t[i].RusName = Padded(W(kRows[i].rus), 11);
                t[i].EngName = Padded(kRows[i].eng, 12);
                t[i].AtomicMass = kRows[i].mass;
            }
            return t;
        }();
        return table;
    }

    void CheckNumber(int n)
    {
        // Every lookup by number passes here, so an out-of-range n never indexes the arrays; 0 and
        // 110 both throw.
        if (n < 1 || n > kElementCount)
            throw std::out_of_range("element number " + std::to_string(n) + " is outside 1..109");
    }

    // Both bounds are inclusive: In(12, {{11, 12}}) is true.
    bool In(int n, std::initializer_list<std::pair<int, int>> ranges)
    {
        for (auto [lo, hi] : ranges)
            if (n >= lo && n <= hi)
                return true;
        return false;
    }

} // namespace

const ElementRec& Element(int n)
{
    CheckNumber(n);
    // Numbers start at 1 and the array at 0, so element 1 is at index 0.
    return Table()[static_cast<std::size_t>(n - 1)];
}

Rgb ElementColor(int n)
{
    CheckNumber(n);
    // The first list that contains n decides, and a number in none falls to the last colour. 26
    // gets {0, 0, 128}, 60 lies in 58..70 and gets black, and 57 lies just outside that range and
    // gets {0, 0, 128}.
    if (In(n, { { 1, 4 }, { 11, 12 }, { 19, 20 }, { 37, 38 }, { 55, 56 }, { 87, 88 } }))
        return { 128, 0, 128 };
    if (In(n, { { 5, 10 }, { 13, 18 }, { 31, 36 }, { 49, 54 }, { 81, 86 } }))
        return { 128, 128, 0 };
    if (In(n, { { 58, 70 }, { 90, 102 } }))
        return { 0, 0, 0 };
    return { 0, 0, 128 }; // transition metals, 57, 71, 89, 103 and everything from 104 on
}

int ElementBySymbol(const std::string& symbol)
{
    // Compares whole symbols with exact case. "he" returns 0, and so does an empty symbol, since
    // no record's symbol is empty.
    for (int n = 1; n <= kElementCount; ++n)
        if (Table()[static_cast<std::size_t>(n - 1)].Symbol == symbol)
            return n;
    return 0;
}

int PeriodicLayout(int row, int column)
{
    // Both coordinates count from 1 and are checked before they become zero-based indices.
    // PeriodicLayout(1, 10) is 2, and PeriodicLayout(11, 1) is 0.
    if (row < 1 || row > kLayoutRows || column < 1 || column > kLayoutColumns)
        throw std::out_of_range("periodic layout cell outside 13 x 14");
    return kLayout[row - 1][column - 1];
}

} // namespace termika
