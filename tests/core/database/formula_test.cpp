#include "database/formula.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <gtest/gtest.h>

using namespace termika;

TEST(Formula, Compositions)
{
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
    };
    for (const auto& c : cases) {
        const Composition comp = ParseFormula(c.formula);
        EXPECT_EQ(comp, c.comp) << c.formula;
        if (c.mass > 0)
            EXPECT_NEAR(CompositionMass(comp), c.mass, 0.002) << c.formula;
        EXPECT_EQ(SubstanceNameOf(c.formula, 0), c.name);
    }
    EXPECT_EQ(SubstanceNameOf("ABCDEFGHIJKLMNOPQRSTUVWXY", 1), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(SubstanceNameOf("ABCDEFGHIJKLMNOPQRS", 1), "ABCDEFGHIJKLMNOPQRS_");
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
    };
    for (const auto& c : cases) {
        try {
            ParseFormula(c.formula);
            ADD_FAILURE() << c.formula;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), c.message) << WinToUtf8(c.formula);
        }
    }
}
