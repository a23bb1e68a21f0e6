/*
 * Tests parsing a formula into an element composition, its molar mass and the substance name, and
 * the checks run on a new substance's name and polynomials. ParseFormula yields a Composition of
 * element-number and count pairs, which CompositionMass turns into g/mol. SubstanceNameOf builds
 * the name from the formula and a database number. Refusals are matched by their exact message
 * after conversion with WinToUtf8.
 */
#include "database/formula.h"
#include "database/new_substance.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace termika;

TEST(Formula, Compositions)
{
    // Each row gives the expected pairs in element-number order, the expected mass (0 skips the
    // mass check) and the name for database 0.
    const struct {
        const char* formula;
        Composition comp;
        float mass;
        const char* name;
    } cases[] = {
        { "H2O", { 1, 2, 8, 1 }, 18.015f, "H2O_0" },
        { "Fe2O3", { 8, 3, 26, 2 }, 159.691f, "Fe2O3_0" },
        { "NaCl", { 11, 1, 17, 1 }, 58.443f, "NaCl_0" },
        { "CO", { 6, 1, 8, 1 }, 28.010f, "CO_0" }, // carbon and oxygen
        { "Co", { 27, 1 }, 58.933f, "Co_0" }, // cobalt
        { "Ca(OH)2", { 1, 2, 8, 2, 20, 1 }, 74.094f, "Ca[OH]2_0" },
        { "CuSO4*5H2O", { 1, 10, 8, 9, 16, 1, 29, 1 }, 249.683f, "CuSO4\xA4" "5H2O_0" },
        { "H2O(\xEA)", { 1, 2, 8, 1 }, 18.015f, "H2O[\xEA]_0" }, // a qualifier is no element
        { "Fe(CO)5", { 6, 5, 8, 5, 26, 1 }, 195.897f, "Fe[CO]5_0" },
        { "K[Fe(CN)6]", { 6, 6, 7, 6, 19, 1, 26, 1 }, 0, "K[Fe[CN]6]_0" },
        { "C255", { 6, 255 }, 0, "C255_0" },
        // Five elements, the fifth counted too: Rochelle salt, 210.16 g/mol in the handbooks.
        { "KNaC4H4O6", { 1, 4, 6, 4, 8, 6, 11, 1, 19, 1 }, 210.158f, "KNaC4H4O6_0" },
    };
    // CuSO4*5H2O shows the hydrate rule: the number after '*' multiplies the part after it, so O
    // is 4 + 5 = 9 and H is 10. Round and square brackets both group and multiply, as Fe(CO)5 and
    // K[Fe(CN)6] show.
    for (const auto& c : cases) {
        const Composition comp = ParseFormula(c.formula);
        EXPECT_EQ(comp, c.comp) << c.formula;
        if (c.mass > 0)
            EXPECT_NEAR(CompositionMass(comp), c.mass, 0.002) << c.formula;
        // Names swap round brackets for square ones and append '_' and the database number.
        EXPECT_EQ(SubstanceNameOf(c.formula, 0), c.name);
    }
    // Names are cut to 20 characters after the suffix is added. 19 characters plus '_1' keep only
    // the underscore.
    EXPECT_EQ(SubstanceNameOf("ABCDEFGHIJKLMNOPQRSTUVWXY", 1), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(SubstanceNameOf("ABCDEFGHIJKLMNOPQRS", 1), "ABCDEFGHIJKLMNOPQRS_");
}

TEST(Formula, NestingUpToTheLimitIsRead)
{
    // 64 nested pairs is the limit and is still accepted. H counts once and O follows, in
    // element-number order.
    const Composition c = ParseFormula(std::string(64, '(') + "H" + std::string(64, ')') + "O");
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(c[2], 8);
}

TEST(Formula, Refusals)
{
    const struct {
        std::string formula;
        const char* message;
    } cases[] = {
        { "Xy", "Неизвестный элемент Xy в формуле" },
        { W("Н2О"), "Недопустимый символ \"Н\" в формуле" }, // Cyrillic letters
        { "C300", "Слишком большое число атомов в формуле (больше 255)" },
        { "C200C100", "Слишком большое число атомов C в формуле (больше 255)" },
        { "HLiNaKRbCs", "В формуле больше пяти элементов" },
        { "Na+", "Недопустимый символ \"+\" в формуле" },
        { "2H2O", "Формула не может начинаться с числа" },
        { "", "В формуле нет ни одного элемента" },
        { W("(к)"), "Недопустимый символ \"к\" в формуле" }, // a qualifier alone is no formula
        { "Ca(OH2", "Скобка в формуле не закрыта" },
        { "cO", "Неизвестный элемент c в формуле (символ начинается с заглавной буквы)" },
        { "H0", "Число атомов в формуле не может быть нулём" },
        { "CuSO4*0H2O", "Число перед частью формулы после \"*\" не может быть 0" },
        { "H2O*", "Пустая часть формулы около \"*\"" },
        { "CuSO4**H2O", "Пустая часть формулы около \"*\"" },
        { "*H2O", "Пустая часть формулы около \"*\"" },
        { "OgH", "Неизвестный элемент Og в формуле" }, // one symbol, not O and a stray g
        { "HOg", "Неизвестный элемент Og в формуле" },
        { std::string(10000, '['), "Слишком глубокая вложенность скобок в формуле (больше 64)" },
        { std::string(65, '(') + "H" + std::string(65, ')'), "Слишком глубокая вложенность скобок в формуле (больше 64)" },
    };
    // Each malformed formula must throw with exactly this message. Symbols are case-sensitive and
    // read as one symbol, so 'Og' is a single unknown element. Counts are capped at 255 per
    // element, summed over repeats (C200C100), and at most five elements are allowed. Nesting
    // deeper than 64 is refused, even for 10000 unmatched brackets.
    for (const auto& c : cases) {
        try {
            ParseFormula(c.formula);
            ADD_FAILURE() << c.formula;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), c.message) << WinToUtf8(c.formula);
        }
    }
}

TEST(NewSubstance, Names)
{
    // CheckNewName returns the name the formula gets in database 0 and refuses one already in
    // `taken`.
    const std::vector<std::string> taken = { "H2O_0" };
    EXPECT_EQ(CheckNewName("Fe2O3", taken), "Fe2O3_0");
    EXPECT_EQ(CheckNewName("Ca(OH)2", taken), "Ca[OH]2_0");
    const struct {
        const char* formula;
        const char* message;
    } cases[] = {
        { "H2O", "Вещество H2O_0 уже есть в пользовательской базе данных" },
        { "2H", "Имя вещества 2H_0 не может начинаться с цифры" },
        { "Na+", "Имя вещества Na+_0 нельзя использовать в выражениях: в нём есть \"+\"" },
        { "H2 O", "Имя вещества H2 O_0 нельзя использовать в выражениях: в нём есть \" \"" },
        { "H2O(l-1)", "Имя вещества H2O[l-1]_0 нельзя использовать в выражениях: в нём есть \"-\"" },
        { "Ti.O2", "Имя вещества Ti.O2_0 нельзя использовать в выражениях: в нём есть \".\"" },
    };
    // A name may not start with a digit or contain '+', ' ', '-' or '.'.
    for (const auto& c : cases) {
        try {
            CheckNewName(c.formula, taken);
            ADD_FAILURE() << c.formula;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), c.message) << c.formula;
        }
    }
}

TEST(NewSubstance, PolynomialsMustRiseButMayLeaveGapsAndOverlap)
{
    // Only Tmin and Tmax matter here, apart from the NaN check on the coefficients.
    auto poly = [](float tmin, float tmax) { return PolyRec { tmin, tmax, {}, 0 }; };
    // A gap (1000..1100) and an overlap (1500 < 1800): the interval lookup still works.
    const std::vector<PolyRec> good = { poly(298.15f, 1000), poly(1100, 1800), poly(1500, 3000) };
    // Each Tmax must exceed the previous Tmax. A Tmin may lie above the previous Tmax (a gap) or
    // below it (an overlap).
    EXPECT_NO_THROW(CheckPolynomials(good));
    PolyRec nan = poly(298.15f, 1000);
    // f[2] is reported as f3, because coefficients, like polynomials, are numbered from 1 in
    // messages.
    nan.f[2] = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<PolyRec> polys;
        const char* message;
    } cases[] = {
        { { poly(298.15f, 298.15f) }, "Полином 1: Tmax должна быть больше Tmin" }, // as the formula editor makes it
        { { poly(0, 1000) }, "Полином 1: Tmin должна быть больше 0 K" },
        { { poly(298.15f, 1000), poly(500, 900) }, "Полином 2: Tmax должна быть больше Tmax предыдущего полинома" },
        { { poly(298.15f, 1000), poly(300, 1000) }, "Полином 2: Tmax должна быть больше Tmax предыдущего полинома" },
        { { nan }, "Полином 1: коэффициент f3 не число" },
    };
    // Both comparisons are strict, so a Tmax equal to its Tmin or to the previous Tmax is refused.
    for (const auto& c : cases) {
        try {
            CheckPolynomials(c.polys);
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), c.message);
        }
    }
}
