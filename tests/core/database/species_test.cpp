/*
 * Tests how substances from different databases are recognized as one species. IsomerTag pulls out
 * the bracketed qualifier the formula does not account for. SameSpecies decides whether two
 * substances are the same species while telling states and isomers apart. OnePerSpecies keeps one
 * copy of each species following a database order that ParseDatabaseOrder reads from text.
 * Substances are built in memory with names in the Windows code page, as a database stores them.
 */
#include "database/species.h"

#include "database/formula.h"
#include "foundation/codepage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace termika;

namespace {

// A substance as a database holds it: its name (UTF-8 here), the composition of `formula` and the
// database number from the name's suffix.
std::unique_ptr<Substance> Make(const std::string& name, const std::string& formula, bool gas)
{
    std::unique_ptr<Substance> s;
    if (gas)
        s = std::make_unique<GasSubstance>();
    else
        s = std::make_unique<CondSubstance>();
    s->Name = Utf8ToWin(name);
    s->Comp = ParseFormula(formula);
    // The database number is read from the name's last character, so every name here must end in a
    // single digit.
    s->DbIndex = static_cast<uint8_t>(name.back() - '0');
    return s;
}

TEST(SpeciesTest, IsomerTagsAreTheQualifiersTheFormulaDoesNotNeed)
{
    struct Case {
        const char *name, *formula;
        bool gas;
        const char* tag;
    } cases[] {
        { "C7H16[n_heptane]_1", "C7H16", true, "n_heptane" },
        { "C7H16[n_hept][к]_1", "C7H16", false, "n_hept" },
        { "B3H7[Cs]_1", "B3H7", true, "Cs" }, // a point group that reads as caesium
        { "FO2[OFO]_1", "FO2", true, "OFO" },
        { "Al[OH]3_1", "AlO3H3", true, "" }, // a group of the formula
        { "K[HF2][к]_1", "KHF2", false, "" },
        { "[WO3]2_1", "W2O6", true, "" },
        { "Fe[CO]5_1", "FeC5O5", true, "" },
        { "H2O[к]_1", "H2O", false, "" },
        { "H2O_0", "H2O", true, "" },
        { "CH4[2]_0", "CH4", true, "" }, // an import's clash number is no isomer
    };
    // A bracket counts as a tag only when it is neither a group the formula multiplies, nor the
    // condensed-state mark, nor a bare number.
    for (const Case& c : cases)
        EXPECT_EQ(WinToUtf8(IsomerTag(*Make(c.name, c.formula, c.gas))), c.tag) << c.name;
}

TEST(SpeciesTest, SameSpeciesAcrossDatabasesNotAcrossStatesOrIsomers)
{
    struct Case {
        const char *a, *formulaA;
        bool gasA;
        const char *b, *formulaB;
        bool gasB;
        bool same;
    } cases[] {
        { "H2O_0", "H2O", true, "H2O_1", "H2O", true, true },
        { "H2O_1", "H2O", true, "H2O[к]_1", "H2O", false, false },
        { "C7H16[n_heptane]_1", "C7H16", true, "C7H16[2_methylh]_1", "C7H16", true, false },
        { "C7H16[n_hept][к]_1", "C7H16", false, "C7H16[n_heptane][к]_2", "C7H16", false, true },
        { "C8H18[isooct][к]_1", "C8H18", false, "C8H18[isooctane][к]_0", "C8H18", false, true },
        { "C2H2[acetylene]_1", "C2H2", true, "C2H2[vinylidene]_1", "C2H2", true, false },
        { "C2H2[acetylene]_1", "C2H2", true, "C2H2_0", "C2H2", true, false },
        { "CO_1", "CO", true, "Co_1", "Co", true, false },
        { "HCN_1", "HCN", true, "HNC_1", "HNC", true, false }, // isomers told by their formulas
        { "C2H5OH_1", "C2H5OH", true, "CH3OCH3_1", "CH3OCH3", true, false },
        { "CaCO3[к]_1", "CaCO3", false, "CaCO3(к)_0", "CaCO3", false, true }, // a typed name's brackets
        { "S8_0", "S8", true, "S8[2]_0", "S8", true, true },
    };
    // Each pair is checked in both orders, so SameSpecies must be symmetric. A shortened tag
    // matches its full form (n_hept and n_heptane, isooct and isooctane), while a tag against no
    // tag does not.
    for (const Case& c : cases) {
        const auto a = Make(c.a, c.formulaA, c.gasA), b = Make(c.b, c.formulaB, c.gasB);
        EXPECT_EQ(SameSpecies(*a, *b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(SameSpecies(*b, *a), c.same) << c.b << " " << c.a;
    }
}

TEST(SpeciesTest, OneCopyOfEachSpeciesFromThePreferredDatabase)
{
    const auto h2o1 = Make("H2O_1", "H2O", true), h2o0 = Make("H2O_0", "H2O", true), oh1 = Make("OH_1", "OH", true),
               oh0 = Make("OH_0", "OH", true), h2 = Make("H2_1", "H2", true), ice = Make("H2O[к]_1", "H2O", false);
    const std::vector<const Substance*> all { h2o1.get(), oh1.get(), h2.get(), h2o0.get(), oh0.get(), ice.get(),
        h2.get() };
    std::vector<UnusedCopy> unused;
    // By default the user's own data first; each species keeps the place of its first copy.
    const auto taken = OnePerSpecies(all, kDefaultDatabaseOrder, &unused);
    EXPECT_EQ(taken, (std::vector<const Substance*> { h2o0.get(), oh0.get(), h2.get(), ice.get() }));
    ASSERT_EQ(unused.size(), 2u);
    EXPECT_EQ(unused[0].Left, h2o1.get());
    EXPECT_EQ(unused[0].Taken, h2o0.get());
    EXPECT_EQ(unused[1].Left, oh1.get());
    EXPECT_EQ(unused[1].Taken, oh0.get());
    // Database 1 preferred.
    const auto main = OnePerSpecies(all, ParseDatabaseOrder("1,0"));
    EXPECT_EQ(main, (std::vector<const Substance*> { h2o1.get(), oh1.get(), h2.get(), ice.get() }));
}

TEST(SpeciesTest, DatabaseOrderText)
{
    // Commas, semicolons and spaces all separate numbers. Databases left out are appended in
    // ascending order, and a repeated number counts once. An empty text, or one holding an
    // out-of-range or non-numeric entry, gives the default order.
    EXPECT_EQ(ParseDatabaseOrder("0,1,2,3"), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(ParseDatabaseOrder("1;0"), (std::vector<int> { 1, 0, 2, 3 }));
    EXPECT_EQ(ParseDatabaseOrder("2 2 1"), (std::vector<int> { 2, 1, 0, 3 }));
    EXPECT_EQ(ParseDatabaseOrder(""), kDefaultDatabaseOrder);
    EXPECT_EQ(ParseDatabaseOrder("9,x"), kDefaultDatabaseOrder);
}

} // namespace
