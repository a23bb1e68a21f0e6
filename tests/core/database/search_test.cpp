/*
 * Tests the element search over index files. MatchesSelection judges one index record.
 * PreviewSearch returns numbered rows of formulas with database captions. SearchSubstances fills a
 * SubstanceList with loaded substances whose names carry a database suffix. Each test writes
 * fixture databases into a temporary directory and searches them through one DatabaseSet, covering
 * selection rules, state codes, trailing partial records, large indexes, failures that stop the
 * scan part way, repeated searches into one list and an index locked by a writer.
 */
#include "database/search.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace termika;
using namespace termika::testing;

namespace {

// Each (element, atom count) pair takes two bytes from Comp[0], so up to five pairs fill bytes 0
// to 9. Byte 10 is set to the gas state code, which the matcher does not look at.
IndexRec Record(std::vector<std::pair<int, int>> elements)
{
    IndexRec r;
    for (std::size_t k = 0; k < elements.size(); ++k) {
        r.Comp[2 * k] = static_cast<uint8_t>(elements[k].first);
        r.Comp[2 * k + 1] = static_cast<uint8_t>(elements[k].second);
    }
    r.Comp[10] = kStateGas;
    return r;
}

ElementSet Elements(std::initializer_list<int> numbers)
{
    ElementSet s;
    for (int n : numbers)
        s.set(static_cast<std::size_t>(n));
    return s;
}

// One constant-Cp polynomial over 300 to 1000 K (Cp 30, H 0 and S 100 at 300 K) is enough for the
// substance to load once it is found.
FixtureSubstance Sub(const std::string& formula, std::vector<std::pair<int, int>> elements, uint8_t state = kStateGas)
{
    return { formula, std::move(elements), state, "", "", 1, 1, { ConstantCpPoly(300, 1000, 30, 300, 0, 100) } };
}

std::vector<std::string> Formulas(const std::vector<PreviewRow>& rows)
{
    std::vector<std::string> f;
    for (const auto& r : rows)
        f.push_back(WinToUtf8(r.Formula));
    return f;
}

std::vector<std::string> Names(const SubstanceList& list)
{
    std::vector<std::string> n;
    for (std::size_t i = 0; i < list.Count(); ++i)
        n.push_back(WinToUtf8(list.At(i).Name));
    return n;
}

std::string Message(const std::exception& e) { return WinToUtf8(e.what()); }

// Bits 0 and 1: the user's database 0 and database 1.
const DatabaseMask kDb0And1(0b0011);

// Members are built in declaration order, so dir exists before set takes its path. The list
// outlives single calls within a test, which lets a later search reuse it.
struct SearchTest : ::testing::Test {
    TempDir dir;
    DatabaseSet set { dir.Path() };
    SubstanceList list;
};

} // namespace

TEST(MatchesSelectionTest, EveryElementMustBeChosen)
{
    const ElementSet ho = Elements({ 1, 8 });
    const struct {
        const char* name;
        IndexRec rec;
        ElementSet selection;
        bool match;
    } cases[] = {
        { "H2O", Record({ { 1, 2 }, { 8, 1 } }), ho, true },
        { "H2O2C", Record({ { 1, 2 }, { 8, 2 }, { 6, 1 } }), ho, false },
        { "O2", Record({ { 8, 2 } }), ho, true },
        { "no elements, H and O chosen", Record({}), ho, true },
        { "no elements, nothing chosen", Record({}), ElementSet {}, true },
        { "O2, nothing chosen", Record({ { 8, 2 } }), ElementSet {}, false },
        { "five elements", Record({ { 1, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 16, 1 } }), Elements({ 1, 6, 7, 8, 16 }),
            true },
        { "element byte past the table", Record({ { 200, 1 } }), ho, false },
    };
    // An empty record matches any selection, but an empty selection matches only empty records.
    // Element 200 lies past the table and never matches.
    for (const auto& c : cases)
        EXPECT_EQ(MatchesSelection(c.rec, c.selection), c.match) << c.name;
    // Atom counts and the state code play no part; an element after the first zero is not looked at.
    IndexRec r = Record({ { 8, 99 } });
    r.Comp[10] = 7;
    r.Comp[4] = 6;
    r.Comp[2] = 0;
    EXPECT_TRUE(MatchesSelection(r, ho));
}

TEST(SelectionText, OneCharacterPerElement)
{
    // Each byte is one element number. The repeated 8 collapses, and SelectionToText writes the
    // set back in ascending order, one byte per element.
    const ElementSet s = SelectionFromText(std::string("\x08\x01\x08", 3));
    EXPECT_EQ(s, Elements({ 1, 8 }));
    EXPECT_EQ(SelectionToText(s), std::string("\x01\x08"));
    EXPECT_EQ(SelectionFromText(std::string("\x6D\x6E\x00", 3)), Elements({ 109 }));
}

TEST_F(SearchTest, PreviewNumbersRowsAcrossDatabasesInOrder)
{
    WriteDatabase(dir.Path(), 0, { Sub("HO", { { 1, 1 }, { 8, 1 } }) });
    WriteDatabase(dir.Path(), 1,
        { Sub("H2O", { { 1, 2 }, { 8, 1 } }), Sub("CO2", { { 6, 1 }, { 8, 2 } }), Sub("O2", { { 8, 2 } }),
            Sub("H2O(к)", { { 1, 2 }, { 8, 1 } }, kStateCondensed) });
    // CO2 drops out because carbon is not chosen. Rows follow database order, then file order, and
    // Number counts from 1 across all databases, so the fourth row is 4.
    const auto rows = PreviewSearch(set, Elements({ 1, 8 }), kDb0And1);
    EXPECT_EQ(Formulas(rows), (std::vector<std::string> { "HO", "H2O", "O2", "H2O(к)" }));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Number, 1);
    EXPECT_EQ(rows[3].Number, 4);
    EXPECT_EQ(WinToUtf8(rows[0].Caption), "Пользовательская");
    EXPECT_EQ(WinToUtf8(rows[1].Caption), "Основная");

    // Names get an underscore and the database number, and the parentheses of the condensed
    // formula become square brackets. The state code decides IsGas.
    SearchSubstances(set, Elements({ 1, 8 }), kDb0And1, list);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "HO_0", "H2O_1", "O2_1", "H2O[к]_1" }));
    EXPECT_TRUE(list.At(1).IsGas());
    EXPECT_FALSE(list.At(3).IsGas());
    EXPECT_EQ(list.At(3).DbIndex, 1);
}

TEST_F(SearchTest, NoDatabaseOrNothingMatchingFindsNothing)
{
    WriteDatabase(dir.Path(), 1, { Sub("H2O", { { 1, 2 }, { 8, 1 } }) });
    // With no database chosen, the preview returns an empty list instead of throwing.
    // SearchSubstances throws the not-found error both for the empty mask and for database 1
    // searched for iron alone.
    EXPECT_TRUE(PreviewSearch(set, Elements({ 1, 8 }), DatabaseMask {}).empty());
    for (DatabaseMask dbs : { DatabaseMask {}, DatabaseMask(0b0010) }) {
        const ElementSet sel = dbs.none() ? Elements({ 1, 8 }) : Elements({ 26 });
        try {
            SearchSubstances(set, sel, dbs, list);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(Message(e), "Для указанных элементов информация в базе данных не найдена");
        }
    }
}

TEST_F(SearchTest, NoElementChosenFindsOnlyRecordsWithoutElements)
{
    // The record with no elements is the only one an empty selection accepts.
    WriteDatabase(dir.Path(), 1, { Sub("H2O", { { 1, 2 }, { 8, 1 } }), Sub("e", {}) });
    EXPECT_EQ(Formulas(PreviewSearch(set, ElementSet {}, DatabaseMask(0b0010))), (std::vector<std::string> { "e" }));
}

TEST_F(SearchTest, RecordsWithOtherStateCodesAreSkipped)
{
    WriteDatabase(dir.Path(), 1,
        { Sub("A", { { 1, 1 } }, 0), Sub("B", { { 1, 1 } }, kStateCondensed), Sub("C", { { 1, 1 } }, 3),
            Sub("D", { { 1, 1 } }, kStateGas) });
    // Only kStateCondensed and kStateGas records are taken; codes 0 and 3 are skipped by both the
    // preview and the full search.
    EXPECT_EQ(Formulas(PreviewSearch(set, Elements({ 1 }), DatabaseMask(0b0010))), (std::vector<std::string> { "B", "D" }));
    SearchSubstances(set, Elements({ 1 }), DatabaseMask(0b0010), list);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "B_1", "D_1" }));
}

TEST_F(SearchTest, IndexWithATrailingPartialRecordIsScannedToItsLastWholeRecord)
{
    WriteDatabase(dir.Path(), 1, { Sub("H2", { { 1, 2 } }), Sub("H", { { 1, 1 } }) });
    auto bytes = ReadBytes(set.IndexPath(1));
    // Thirty extra bytes of value 1, less than one record, are neither reported as an error nor
    // read as a third substance.
    bytes.resize(bytes.size() + 30, 1);
    WriteBytes(set.IndexPath(1), bytes);
    EXPECT_EQ(PreviewSearch(set, Elements({ 1 }), DatabaseMask(0b0010)).size(), 2u);
    SearchSubstances(set, Elements({ 1 }), DatabaseMask(0b0010), list);
    EXPECT_EQ(list.Count(), 2u);
}

TEST_F(SearchTest, LargeIndexIsScannedAcrossReadBlocks)
{
    std::vector<FixtureSubstance> subs;
    // Hydrogen goes to every i divisible by 3 from 0 to 9999, which makes 3334 records. The last
    // is record 9999, and its IndexPos is its byte offset at 49 bytes per index record.
    for (int i = 0; i < 10000; ++i)
        subs.push_back(Sub(i % 3 == 0 ? "H2" : "Fe", { { i % 3 == 0 ? 1 : 26, 1 } }));
    WriteDatabase(dir.Path(), 2, subs);
    const auto rows = PreviewSearch(set, Elements({ 1 }), DatabaseMask(0b0100));
    EXPECT_EQ(rows.size(), 3334u);
    EXPECT_EQ(rows.back().Number, 3334);
    SearchSubstances(set, Elements({ 1 }), DatabaseMask(0b0100), list);
    EXPECT_EQ(list.Count(), 3334u);
    EXPECT_EQ(list.At(3333).IndexPos, 9999 * 49);
}

TEST_F(SearchTest, MissingIndexFailsEvenWhenOtherDatabasesHaveResults)
{
    WriteDatabase(dir.Path(), 1, { Sub("H2O", { { 1, 2 }, { 8, 1 } }) });
    // The message names the index path and the system's reason. The user's index is missing, and
    // that error is thrown even though database 1 alone would have found H2O.
    const std::string expected = "Ошибка при обращении к файлу " + set.IndexPath(0).string() + ": Нет такого файла";
    try {
        PreviewSearch(set, Elements({ 1, 8 }), kDb0And1);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(Message(e), expected);
    }
    try {
        SearchSubstances(set, Elements({ 1, 8 }), kDb0And1, list);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(Message(e), expected);
    }
}

TEST_F(SearchTest, FailureKeepsWhatWasFoundBeforeAndStopsTheLaterDatabases)
{
    WriteDatabase(dir.Path(), 0, { Sub("H2", { { 1, 2 } }) });
    WriteDatabase(dir.Path(), 1, { Sub("H", { { 1, 1 } }) });
    WriteDatabase(dir.Path(), 2, { Sub("H3", { { 1, 3 } }) });
    // Database 1 keeps its index but loses its header file, so its record matches and fails only
    // when the substance is loaded.
    std::filesystem::remove(set.HeaderPath(1));
    try {
        SearchSubstances(set, Elements({ 1 }), DatabaseMask(0b0111), list);
        FAIL();
    } catch (const Error& e) {
        // The error chain is nested three deep: access to the index, then the substance with its
        // index record number, then the failed open of the header file.
        EXPECT_EQ(Message(e), "Ошибка при обращении к файлу " + set.IndexPath(1).string());
        try {
            std::rethrow_if_nested(e);
            ADD_FAILURE() << "no cause";
        } catch (const Error& cause) {
            EXPECT_EQ(Message(cause), "Не читается вещество H (запись индекса 1)");
            try {
                std::rethrow_if_nested(cause);
                ADD_FAILURE() << "no cause of the substance";
            } catch (const Error& file) {
                EXPECT_EQ(Message(file), "Не могу открыть файл " + set.HeaderPath(1).string() + ": Нет такого файла");
            }
        }
    }
    // H2 from database 0 stays in the list. H3 of database 2 is absent because the scan stopped at
    // database 1.
    EXPECT_EQ(Names(list), (std::vector<std::string> { "H2_0" }));
}

TEST_F(SearchTest, PreviewFailureKeepsTheRowsFoundBefore)
{
    WriteDatabase(dir.Path(), 0, { Sub("H2", { { 1, 2 } }), Sub("O2", { { 8, 2 } }) });
    WriteDatabase(dir.Path(), 2, { Sub("H3", { { 1, 3 } }) });
    // The row passed in is discarded before the scan. This overload leaves in the caller's vector
    // the rows found before the failure, numbered from 1.
    std::vector<PreviewRow> rows { { 7, "stale", "" } };
    try {
        PreviewSearch(set, Elements({ 1 }), DatabaseMask(0b0111), rows); // database 1 has no files
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(Message(e), "Ошибка при обращении к файлу " + set.IndexPath(1).string() + ": Нет такого файла");
    }
    EXPECT_EQ(Formulas(rows), (std::vector<std::string> { "H2" }));
    EXPECT_EQ(rows[0].Number, 1);
}

TEST_F(SearchTest, EveryElementOfAFiveElementCompositionCounts)
{
    // The fifth pair decides: outside the selection the record is not found, inside it is.
    WriteDatabase(dir.Path(), 1,
        { Sub("NaKHCO4", { { 11, 1 }, { 19, 1 }, { 1, 1 }, { 6, 1 }, { 8, 4 } }),
            Sub("NaKHCS", { { 11, 1 }, { 19, 1 }, { 1, 1 }, { 6, 1 }, { 16, 1 } }) });
    // These five elements cover every pair of NaKHCO4 but miss sulphur, the fifth pair of NaKHCS.
    const ElementSet withOxygen = Elements({ 11, 19, 1, 6, 8 });
    EXPECT_EQ(Formulas(PreviewSearch(set, withOxygen, DatabaseMask(0b0010))), (std::vector<std::string> { "NaKHCO4" }));
    SearchSubstances(set, withOxygen, DatabaseMask(0b0010), list);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "NaKHCO4_1" }));
    EXPECT_EQ(Formulas(PreviewSearch(set, Elements({ 11, 19, 1, 6, 8, 16 }), DatabaseMask(0b0010))),
        (std::vector<std::string> { "NaKHCO4", "NaKHCS" }));
    // Without oxygen and sulphur, neither record has all five of its elements chosen.
    EXPECT_TRUE(PreviewSearch(set, Elements({ 11, 19, 1, 6 }), DatabaseMask(0b0010)).empty());
}

TEST_F(SearchTest, SameSubstanceInTwoDatabasesIsListedTwice)
{
    WriteDatabase(dir.Path(), 1, { Sub("H2O", { { 1, 2 }, { 8, 1 } }) });
    WriteDatabase(dir.Path(), 2, { Sub("H2O", { { 1, 2 }, { 8, 1 } }) });
    // Each database yields its own entry, told apart by the suffix; equal formulas are not merged
    // by the search.
    SearchSubstances(set, Elements({ 1, 8 }), DatabaseMask(0b0110), list);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "H2O_1", "H2O_2" }));
}

TEST_F(SearchTest, ASecondSearchReplacesTheFirst)
{
    WriteDatabase(dir.Path(), 1, { Sub("H2", { { 1, 2 } }), Sub("O2", { { 8, 2 } }) });
    SearchSubstances(set, Elements({ 1 }), DatabaseMask(0b0010), list);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "H2_1" }));
    SearchSubstances(set, Elements({ 8 }), DatabaseMask(0b0010), list);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "O2_1" }));
    // A failed search also starts by emptying the list.
    EXPECT_THROW(SearchSubstances(set, Elements({ 26 }), DatabaseMask(0b0010), list), Error);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(SearchTest, ADatabaseAnotherProgramWritesIsBusyNotBroken)
{
    WriteDatabase(dir.Path(), 1, { Sub("H2O", { { 1, 2 }, { 8, 1 } }) });
    // This second open of the index is a separate open file description, so its flock lock
    // conflicts with the one the search takes, even within one process.
    const int writer = ::open(set.IndexPath(1).c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    try {
        SearchSubstances(set, Elements({ 1, 8 }), DatabaseMask(0b0010), list);
        ADD_FAILURE();
    } catch (const Error& e) {
        // While the lock is held, the search returns this busy error at once instead of blocking.
        EXPECT_EQ(Message(e), "База данных " + set.IndexPath(1).string() + " занята: в неё пишет другая программа. Повторите позже");
    }
    ::close(writer);
    // Closing the writer's descriptor releases its lock, and the same search then succeeds.
    SearchSubstances(set, Elements({ 1, 8 }), DatabaseMask(0b0010), list);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "H2O_1" }));
}
