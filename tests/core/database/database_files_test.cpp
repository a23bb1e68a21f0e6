/*
 * Tests reading and writing of the three files of each numbered database: the index, header and
 * polynomial record files. DatabaseSet gives the paths, DatabaseReader and Substance::Load read,
 * and SaveSubstance writes. Each test builds a fresh database in a TempDir with WriteDatabase and
 * may damage a file with WriteBytes. It then loads, searches or saves, and checks field values,
 * byte offsets and the nested chain of error messages. Database 0 is the one SaveSubstance writes,
 * and writing into database 1 is refused.
 */
#include "database/database_files.h"

#include "database/search.h"
#include "database/substance.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <random>

using namespace termika;
using namespace termika::testing;

namespace {

// The bytes depend only on the seed, so a failing round trip can be replayed. Each byte is the low
// eight bits of one generator draw.
std::vector<uint8_t> RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(gen());
    return b;
}

// The first coefficient f1 tells records apart in the tests. The other six are fixed at 2..7, so
// f[6] always reads back as 7.
PolyRec Poly(float tmin, float tmax, float f1, uint8_t phase = 0)
{
    PolyRec p;
    p.Tmin = tmin;
    p.Tmax = tmax;
    p.f = { f1, 2, 3, 4, 5, 6, 7 };
    p.Phase = phase;
    return p;
}

// The sixth and seventh fixture fields load back as Diameter 3 and CharTemp 100. The two names
// load as RusName and EngName, as PolyRefSelectsARunOfPolynomialRecords checks.
FixtureSubstance Gas(const std::string& formula, std::vector<std::pair<int, int>> elements, std::vector<PolyRec> polys)
{
    return { formula, std::move(elements), kStateGas, "Газ", "Gas", 3.0f, 100.0f, std::move(polys) };
}

// Loads the substance at index position `position` of database `db`.
template <class T = GasSubstance> T LoadAt(const DatabaseSet& set, int db, int32_t position)
{
    // Load takes no database number, so the database is chosen through DbIndex, which must be set
    // before the call.
    T s;
    s.DbIndex = static_cast<uint8_t>(db);
    s.Load(set, position);
    return s;
}

// Passes what() through WinToUtf8 so it can be compared with the UTF-8 literals in these tests.
std::string MessageOf(const std::exception& e) { return WinToUtf8(e.what()); }

// Looks only one level down: it returns the message nested directly in `e`, or empty when `e`
// carries none.
std::string CauseOf(const std::exception& e)
{
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        return MessageOf(inner);
    }
    return {};
}

// The innermost cause: what was wrong in the first place.
std::string DeepestCauseOf(const std::exception& e)
{
    // Take a chain A wrapping B wrapping C. The call on C finds nothing nested and returns empty,
    // so the call on B returns C's message and the call on A passes it up unchanged.
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        const std::string deeper = DeepestCauseOf(inner);
        return deeper.empty() ? MessageOf(inner) : deeper;
    }
    return {};
}

} // namespace

TEST(Records, EveryLayoutRoundTripsByteForByte)
{
    // Each of twenty seeds gives a random byte pattern. Decoding then encoding must give back
    // every byte, so no field may be dropped, clamped or reordered between the bytes and the
    // record.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const auto ib = RandomBytes(IndexRec::Size, seed);
        std::array<uint8_t, IndexRec::Size> iout {};
        IndexRec::Decode(std::span<const uint8_t, IndexRec::Size>(ib.data(), IndexRec::Size)).Encode(iout);
        EXPECT_TRUE(std::equal(ib.begin(), ib.end(), iout.begin())) << "index, seed " << seed;

        const auto hb = RandomBytes(HeaderRec::Size, seed);
        std::array<uint8_t, HeaderRec::Size> hout {};
        HeaderRec::Decode(std::span<const uint8_t, HeaderRec::Size>(hb.data(), HeaderRec::Size)).Encode(hout);
        EXPECT_TRUE(std::equal(hb.begin(), hb.end(), hout.begin())) << "header, seed " << seed;

        // The polynomial record is checked in its MemorySize form, which includes the phase byte.
        const auto pb = RandomBytes(PolyRec::MemorySize, seed);
        const auto pout
            = PolyRec::FromBytes(std::span<const uint8_t, PolyRec::MemorySize>(pb.data(), PolyRec::MemorySize)).Bytes();
        EXPECT_TRUE(std::equal(pb.begin(), pb.end(), pout.begin())) << "poly, seed " << seed;
    }
}

TEST(Records, FieldOffsetsAreThoseOfTheFiles)
{
    IndexRec ir;
    // Composition pairs an element number with its atom count, here H2 O1. Slot 10 is the state
    // slot, the one the save tests fill with kStateCondensed.
    ir.Comp = { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, 2, 0 };
    ir.HeaderNo = 0x1234;
    ir.PolyRef = 123;
    ir.Formula.Set("H2O");
    std::array<uint8_t, IndexRec::Size> b {};
    ir.Encode(b);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[10], 2);
    // HeaderNo is two little-endian bytes at offset 12, so 0x1234 is stored as 0x34 then 0x12.
    EXPECT_EQ(b[12], 0x34);
    EXPECT_EQ(b[13], 0x12);
    // PolyRef starts at offset 14 and is read as first record times ten plus count, so 123 gives
    // FirstPoly 12 and PolyCount 3.
    EXPECT_EQ(b[14], 123);
    EXPECT_EQ(b[15], 0);
    // The formula is a length-prefixed string at offset 28: length 3, then 'H' at 29.
    EXPECT_EQ(b[28], 3);
    EXPECT_EQ(b[29], 'H');
    EXPECT_EQ(ir.PolyCount(), 3);
    EXPECT_EQ(ir.FirstPoly(), 12);

    HeaderRec hr;
    hr.EngName.Set("Water");
    hr.StateValue1 = 1.0f; // 0x3F800000 little-endian
    std::array<uint8_t, HeaderRec::Size> h {};
    hr.Encode(h);
    // The English name is length-prefixed at offset 46. StateValue1 is a little-endian single
    // ending at byte 95, so its high byte 0x3F lands there.
    EXPECT_EQ(h[46], 5);
    EXPECT_EQ(h[47], 'W');
    EXPECT_EQ(h[95], 0x3F);
    EXPECT_EQ(h[94], 0x80);

    // A negative PolyRef yields no polynomials, not a negative count.
    IndexRec negative;
    negative.PolyRef = -5;
    EXPECT_EQ(negative.PolyCount(), 0);
}

TEST(Load, PolyRefSelectsARunOfPolynomialRecords)
{
    TempDir dir;
    // Twelve filler polynomials, then the substance's three at records 12..14 (bytes 432..).
    std::vector<FixtureSubstance> subs;
    std::vector<PolyRec> filler;
    for (int i = 0; i < 12; ++i)
        filler.push_back(Poly(100, 200, -1));
    // Four fillers of three polynomials give records 0..11.
    for (int k = 0; k < 4; ++k)
        subs.push_back(Gas("X", { { 1, 1 } }, { filler.begin(), filler.begin() + 3 }));
    // Each fixture substance takes one 49-byte index record, so H2O is the fifth record, at
    // position 4 * 49.
    subs.push_back(Gas("H2O", { { 1, 2 }, { 8, 1 } },
        { Poly(300, 1000, 11), Poly(1000, 3000, 12), Poly(3000, 6000, 13) }));
    WriteDatabase(dir.Path(), 1, subs);
    const DatabaseSet set(dir.Path());
    DatabaseReader reader(set, 1);
    // The writer encodes first record 12 and count 3 as PolyRef 123.
    EXPECT_EQ(reader.ReadIndex(4 * 49).PolyRef, 123);
    const auto s = LoadAt(set, 1, 4 * 49);
    EXPECT_EQ(s.PolyCount, 3);
    // Poly is 1-based: Poly(1) is the first record of the run, record 12.
    EXPECT_EQ(s.Poly(1).f[0], 11);
    EXPECT_EQ(s.Poly(3).f[0], 13);
    EXPECT_EQ(s.Poly(3).Tmax, 6000);
    // The name is the index formula with an underscore and the database number appended.
    EXPECT_EQ(s.Name, "H2O_1");
    EXPECT_EQ(s.IndexPos, 4 * 49);
    // Mass is computed from the composition, and H2 O1 gives 18.015.
    EXPECT_FLOAT_EQ(s.Mass, 18.015f);
    EXPECT_EQ(s.Diameter, 3.0f);
    // A loaded substance of five elements counts the fifth: KNaC4H4O6, 210.16 g/mol.
    TempDir five;
    WriteDatabase(five.Path(), 1,
        { Gas("KNaC4H4O6", { { 1, 4 }, { 6, 4 }, { 8, 6 }, { 11, 1 }, { 19, 1 } }, { Poly(300, 1000, 1) }) });
    // KNaC4H4O6 fills all five element pairs, so the mass would come out low if the fifth pair
    // were skipped.
    EXPECT_NEAR(LoadAt(DatabaseSet(five.Path()), 1, 0).Mass, 210.16, 0.01);
    EXPECT_EQ(s.CharTemp, 100.0f);
    EXPECT_EQ(s.RusName, W("Газ"));
    EXPECT_EQ(s.EngName, "Gas");
    // Load fills Name from the index formula but leaves Formula empty.
    EXPECT_TRUE(s.Formula.empty());
}

TEST(Load, PolynomialRecordsAreReadFromTheirByteOffsets)
{
    // Two 36-byte records written byte by byte: Tmin at 0, Tmax at 4, f1..f7 at 8..35, each a
    // little-endian single.
    const auto single = [](std::vector<uint8_t>& out, float v) {
        // Appends the bits of `v` least significant byte first, matching the little-endian singles
        // in the file.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    };
    std::vector<uint8_t> raw;
    for (int r = 0; r < 2; ++r) {
        // Every value differs per record and per coefficient (r = 1, f7 gives 17.25), so a read
        // from a shifted offset shows up as a wrong value.
        single(raw, 298.15f + 1000 * r);
        single(raw, 1000.5f + 1000 * r);
        for (int k = 1; k <= 7; ++k)
            single(raw, static_cast<float>(10 * r + k) + 0.25f);
    }
    ASSERT_EQ(raw.size(), 72u);
    TempDir dir;
    // Two fixture polynomials make the file 72 bytes and point the index at records 0..1. The
    // hand-built bytes then replace the whole file.
    WriteDatabase(dir.Path(), 1, { Gas("H2O", { { 1, 2 }, { 8, 1 } }, { Poly(1, 2, 0), Poly(3, 4, 0) }) });
    const DatabaseSet set(dir.Path());
    ASSERT_EQ(ReadBytes(set.PolyPath(1)).size(), raw.size());
    WriteBytes(set.PolyPath(1), raw);
    const auto s = LoadAt(set, 1, 0);
    ASSERT_EQ(s.PolyCount, 2);
    for (int r = 0; r < 2; ++r) {
        const PolyRec& p = s.Poly(r + 1);
        EXPECT_EQ(p.Tmin, 298.15f + 1000 * r);
        EXPECT_EQ(p.Tmax, 1000.5f + 1000 * r);
        for (int k = 1; k <= 7; ++k)
            EXPECT_EQ(p.f[static_cast<std::size_t>(k - 1)], static_cast<float>(10 * r + k) + 0.25f) << r << ", f" << k;
        // A 36-byte record on disk has no phase byte, so Phase reads 0.
        EXPECT_EQ(p.Phase, 0);
    }
    // The 37-byte form carries the phase in byte 36.
    std::array<uint8_t, PolyRec::MemorySize> record {};
    std::copy_n(raw.begin(), 36, record.begin());
    record[36] = 7;
    const PolyRec p = PolyRec::FromBytes(record);
    EXPECT_EQ(p.Tmax, 1000.5f);
    EXPECT_EQ(p.f[6], 7.25f);
    EXPECT_EQ(p.Phase, 7);
}

TEST(Load, NoPolynomialsOpensNoPolynomialFile)
{
    TempDir dir;
    // The substance has no polynomials, so deleting the polynomial file shows that Load does not
    // open it when PolyCount is 0.
    WriteDatabase(dir.Path(), 2, { Gas("He", { { 2, 1 } }, {}) });
    const DatabaseSet set(dir.Path());
    std::filesystem::remove(set.PolyPath(2));
    const auto s = LoadAt(set, 2, 0);
    EXPECT_EQ(s.PolyCount, 0);
    EXPECT_EQ(s.Name, "He_2");
}

TEST(Load, NamesReplaceDelimitersAndAreCutTo20Characters)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 1,
        { Gas("CuSO4*5H2O", { { 29, 1 } }, {}), Gas("Fe(CO)5", { { 26, 1 } }, {}),
            Gas("ABCDEFGHIJKLMNOPQRST", { { 1, 1 } }, {}), Gas("ABCDEFGHIJKLMNOPQR", { { 1, 1 } }, {}) });
    const DatabaseSet set(dir.Path());
    // '(' and ')' become '[' and ']', and '*' becomes a single byte, before the suffix is added.
    EXPECT_EQ(LoadAt(set, 1, 0).Name, "CuSO4\xA4" "5H2O_1");
    EXPECT_EQ(LoadAt(set, 1, 49).Name, "Fe[CO]5_1");
    // A 20-character formula already fills the limit, so the '_1' suffix is cut off entirely. The
    // 18-character one keeps it.
    EXPECT_EQ(LoadAt(set, 1, 98).Name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(LoadAt(set, 1, 147).Name, "ABCDEFGHIJKLMNOPQR_1");
}

TEST(Load, PhaseByteIsOnDiskOnlyWithRecordSize37)
{
    // The same database is run with 36- and 37-byte polynomial records, and the set is opened with
    // the size the writer used.
    for (int size : { 36, 37 }) {
        TempDir dir;
        // Database 0 keeps the phases as read.
        WriteDatabase(dir.Path(), 0,
            { { "NaCl", { { 11, 1 }, { 17, 1 } }, kStateCondensed, "", "", 27.0f, 0,
                { Poly(300, 1074, 1, 4), Poly(1074, 2000, 2, 9) } } },
            size);
        const DatabaseSet set(dir.Path(), size);
        // The file holds exactly two records of the chosen size.
        EXPECT_EQ(std::filesystem::file_size(set.PolyPath(0)), static_cast<uintmax_t>(2 * size));
        auto s = LoadAt<CondSubstance>(set, 0, 0);
        // Phases 4 and 9 were written, but they survive only where the record has room for byte
        // 36.
        EXPECT_EQ(s.Poly(1).Phase, size == 37 ? 4 : 0);
        EXPECT_EQ(s.Poly(2).Phase, size == 37 ? 9 : 0);
        // f7 reads 7 with both sizes, so the first 36 bytes are laid out the same way in both.
        EXPECT_EQ(s.Poly(2).f[6], 7);

        // A rewrite stores the phase with 37 and leaves the byte alone with 36.
        s.Poly(1).Phase = 3;
        // Database 0 is the writable one, and the loaded substance is rewritten in place, so the
        // file keeps its size.
        SaveSubstance(set, s);
        const auto bytes = ReadBytes(set.PolyPath(0));
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(2 * size));
        if (size == 37)
            EXPECT_EQ(bytes[36], 3);
    }
}

TEST(Load, EmptyIndexFileYieldsNothing)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 1, {});
    const DatabaseSet set(dir.Path());
    // An empty index file gives an empty preview, not an error.
    EXPECT_TRUE(PreviewSearch(set, SelectionFromText("\x01"), DatabaseMask(0b0010)).empty());
}

TEST(Load, MissingFileIsReportedByName)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 1, { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1) }) });
    const DatabaseSet set(dir.Path());
    // With the header file gone the index can still be read, so the failure comes from opening the
    // header. It must name the header's path and the system's reason.
    std::filesystem::remove(set.HeaderPath(1));
    try {
        LoadAt(set, 1, 0);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(MessageOf(e), "Не могу открыть файл " + set.HeaderPath(1).string() + ": Нет такого файла");
    }
}

// Files are untrusted: each damaged file gives a clear error instead of a read of garbage.
TEST(Load, DamagedFilesFailClearly)
{
    // Each case starts from a fresh database: one H2O index record, one header and one polynomial.
    const auto base = [] {
        return std::vector<FixtureSubstance> { Gas("H2O", { { 1, 2 }, { 8, 1 } }, { Poly(300, 1000, 1) }) };
    };
    // Each case damages the files or picks a record size, loads at `position`, and expects the
    // text `expected` inside the load error.
    const struct {
        const char* name;
        std::function<void(const DatabaseSet&)> damage;
        int rec3Size;
        int32_t position;
        const char* expected;
        bool viaSearch = true; // false where the scan itself never hands the record on
    } cases[] = {
        { "index record cut short",
            [](const DatabaseSet& s) {
                auto b = ReadBytes(s.IndexPath(1));
                // 30 bytes is shorter than one 49-byte index record.
                b.resize(30);
                WriteBytes(s.IndexPath(1), b);
            },
            36, 0, "запись индекса по смещению 0 выходит за конец файла", false },
        { "header past the end", [](const DatabaseSet& s) { WriteBytes(s.HeaderPath(1), std::vector<uint8_t>(100)); },
            36, 0, "запись заголовка по смещению 0 выходит за конец файла" },
        { "polynomials past the end",
            [](const DatabaseSet& s) { WriteBytes(s.PolyPath(1), std::vector<uint8_t>(20)); }, 36, 0,
            "запись полинома по смещению 0 выходит за конец файла" },
        { "element outside 1..109",
            [](const DatabaseSet& s) {
                auto b = ReadBytes(s.IndexPath(1));
                // Byte 2 is the element of the second composition pair, oxygen here, and 110 lies
                // outside the accepted 1..109.
                b[2] = 110;
                WriteBytes(s.IndexPath(1), b);
            },
            36, 0, "номер элемента 110", false },
        // A record size that is no record layout (36, 37 with the phase byte) would read the
        // polynomials shifted; 37 fits only files written with it (one record of 36 is not).
        { "record size 0", [](const DatabaseSet&) {}, 0, 0, "rec3size = 0" },
        { "record size 1", [](const DatabaseSet&) {}, 1, 0, "rec3size = 1 в разделе [database]" },
        { "record size 18", [](const DatabaseSet&) {}, 18, 0, "запись полинома занимает 36 байт" },
        { "record size 35", [](const DatabaseSet&) {}, 35, 0, "rec3size = 35 в разделе [database]" },
        { "record size 37", [](const DatabaseSet&) {}, 37, 0, "его длина 36 байт не делится на 37" },
        { "record size 38", [](const DatabaseSet&) {}, 38, 0, "rec3size = 38" },
        { "position past the index", [](const DatabaseSet&) {}, 36, 49, "выходит за конец файла", false },
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteDatabase(dir.Path(), 1, base());
        DatabaseSet set(dir.Path());
        c.damage(set);
        // The size is applied to the set after writing, so the files still hold 36-byte records
        // and only the size used for reading changes.
        set.SetRec3Size(c.rec3Size);
        try {
            // Every case must throw an Error, so a load that succeeds counts as a failure.
            LoadAt(set, 1, c.position);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const Error& e) {
            EXPECT_NE(MessageOf(e).find(c.expected), std::string::npos) << c.name << ": " << MessageOf(e);
        }
        // Through the search the same damage gives the search's own message, the cause nested.
        if (c.viaSearch) {
            try {
                SubstanceList list;
                // The mask has only bit 1 set, matching the database 1 written here, so the scan
                // reaches the damaged record through the search's own reading path.
                SearchSubstances(set, SelectionFromText("\x01\x08"), DatabaseMask(0b0010), list);
                ADD_FAILURE() << c.name << ": searched";
            } catch (const Error& e) {
                EXPECT_EQ(MessageOf(e), "Ошибка при обращении к файлу " + set.IndexPath(1).string()) << c.name;
                // The substance that could not be read is named, its damage beneath.
                EXPECT_EQ(CauseOf(e), "Не читается вещество H2O (запись индекса 1)") << c.name;
                // The innermost cause must contain the same text the direct load reported.
                EXPECT_NE(DeepestCauseOf(e).find(c.expected), std::string::npos) << c.name;
            }
        }
    }
}

TEST(Save, RewriteChangesOnlyThePolynomialRecords)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0,
        { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1), Poly(1000, 3000, 2) }),
            Gas("O2", { { 8, 2 } }, { Poly(300, 1000, 3) }) });
    const DatabaseSet set(dir.Path());
    // These snapshots let the test show that a rewrite leaves the index and header bytes alone and
    // changes the polynomial file only within its current size.
    const auto indexBefore = ReadBytes(set.IndexPath(0));
    const auto headerBefore = ReadBytes(set.HeaderPath(0));
    const auto polyBefore = ReadBytes(set.PolyPath(0));

    // The first record, at position 0, is rewritten in place, not appended again.
    auto h2 = LoadAt(set, 0, 0);
    h2.Poly(2).f[0] = 42;
    h2.RusName = W("Другое имя"); // names of a stored substance are not written
    SaveSubstance(set, h2);

    EXPECT_EQ(ReadBytes(set.IndexPath(0)), indexBefore);
    EXPECT_EQ(ReadBytes(set.HeaderPath(0)), headerBefore);
    auto polyAfter = ReadBytes(set.PolyPath(0));
    ASSERT_EQ(polyAfter.size(), polyBefore.size());
    EXPECT_NE(polyAfter, polyBefore);
    EXPECT_EQ(LoadAt(set, 0, 0).Poly(2).f[0], 42);
    // O2's polynomial follows H2's two records, so a rewrite running past H2's run would change
    // it.
    EXPECT_EQ(LoadAt(set, 0, 49).Poly(1).f[0], 3) << "the neighbour's record must not change";
}

TEST(Save, RewriteRefusesACountThatDiffersFromTheFile)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1) }), Gas("O2", { { 8, 2 } }, { Poly(300, 1000, 3) }) });
    const DatabaseSet set(dir.Path());
    auto h2 = LoadAt(set, 0, 0);
    // The file holds one record for H2. Writing two would overwrite O2's record, which follows it.
    h2.PolyCount = 2;
    EXPECT_THROW(SaveSubstance(set, h2), Error);
    // The save is refused before anything is written, so O2 still reads f1 = 3.
    EXPECT_EQ(LoadAt(set, 0, 49).Poly(1).f[0], 3);
}

TEST(Save, NewSubstanceIsAppendedAndReadsBack)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1) }) });
    const DatabaseSet set(dir.Path());

    // IndexPos -1 marks a substance as new. SaveSubstance appends it and stores its index position
    // in IndexPos.
    CondSubstance s;
    s.DbIndex = 0;
    s.Formula = "Fe2O3";
    s.RusName = W("Оксид железа(III), гематит №1 ±0,5°");
    s.EngName = "Hematite";
    s.Mass = 159.69f;
    s.Density = 5.25f;
    // Only the state slot is set here. The save fills the element pairs from the formula.
    s.Comp[10] = kStateCondensed;
    s.PolyCount = 2;
    s.Poly(1) = Poly(298.15f, 950, 10);
    s.Poly(2) = Poly(950, 1800, 20);
    ASSERT_EQ(s.IndexPos, -1);
    SaveSubstance(set, s);

    EXPECT_EQ(s.IndexPos, 49) << "the new record's position is recorded";
    // The formula's own composition, by element number: O3 Fe2 (no fluorine from the "F" of "Fe").
    const Composition expected = { 8, 3, 26, 2, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };
    EXPECT_EQ(s.Comp, expected);
    {
        DatabaseReader reader(set, 0);
        const IndexRec rec = reader.ReadIndex(49);
        EXPECT_EQ(rec.Comp, expected);
        // The header and polynomials go after H2's, giving header 1 and polynomial records 1..2,
        // so PolyRef is 1 * 10 + 2 = 12.
        EXPECT_EQ(rec.HeaderNo, 1);
        EXPECT_EQ(rec.PolyRef, 1 * 10 + 2);
        EXPECT_EQ(rec.Formula.Str(), "Fe2O3");
        // Names are stored in code page 866 and read back unchanged.
        EXPECT_EQ(reader.ReadHeader(1).RusName.Str(), WinToDos(s.RusName));
    }
    auto back = LoadAt<CondSubstance>(set, 0, 49);
    EXPECT_EQ(back.RusName, s.RusName);
    EXPECT_EQ(back.EngName, "Hematite");
    EXPECT_EQ(back.Name, "Fe2O3_0");
    EXPECT_EQ(back.PolyCount, 2);
    EXPECT_EQ(back.Poly(2).f[0], 20);
    // The loaded mass comes from the composition, 3 × 15.999 + 2 × 55.847, not from the 159.69 set
    // before saving.
    EXPECT_FLOAT_EQ(back.Mass, static_cast<float>(3 * 15.999 + 2 * 55.847));

    // Saving it again rewrites it in place instead of appending a duplicate.
    s.Poly(2).f[0] = 21;
    SaveSubstance(set, s);
    // The files still hold two index records and three polynomial records, so the resave reused
    // position 49 and records 1..2.
    EXPECT_EQ(std::filesystem::file_size(set.IndexPath(0)), 2u * 49);
    EXPECT_EQ(std::filesystem::file_size(set.PolyPath(0)), 3u * 36);
    EXPECT_EQ(LoadAt<CondSubstance>(set, 0, 49).Poly(2).f[0], 21);
}

namespace {

// The deepest cause of SaveSubstance's failure for a new substance of database 0 in `dir`.
std::string SaveFailureIn(const std::filesystem::path& dir)
{
    // A new gas of database 0 with one polynomial, so the save has to reach and write all three
    // files.
    DatabaseSet set(dir);
    GasSubstance s;
    s.DbIndex = 0;
    s.Formula = "H2";
    s.PolyCount = 1;
    s.Poly(1) = Poly(300, 1000, 1);
    try {
        SaveSubstance(set, s);
    } catch (const Error& e) {
        // The innermost cause carries the system's reason for the failure, under the generic outer
        // messages.
        return DeepestCauseOf(e);
    }
    return "saved";
}

// SaveFailureIn as a user without root's rights (root writes anywhere): in a child process that
// gives them up; empty when it cannot.
std::string SaveFailureAsUser(const std::filesystem::path& dir)
{
    // A user who is not root is already bound by permissions, so no child process is needed.
    if (::geteuid() != 0)
        return SaveFailureIn(dir);
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    // Only the child drops its rights for good. The test process stays root for the remaining
    // tests.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The group is changed before the user, because once setuid has dropped root, setgid would
        // fail. Exit code 3 marks that failure.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const std::string message = SaveFailureIn(dir);
        [[maybe_unused]] const ssize_t n = ::write(pipe[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string message;
    char buf[512];
    // Reads until end of file, which comes once the child exits and its write end closes. The
    // parent closed its own write end above, without which read would never see end of file.
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a child that exited with status 0 ran the save. Any other status, including 3 for
    // failing to drop rights, gives an empty result.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? message : std::string();
}

} // namespace

// A user database that is not there (it could not be made at start) is made when first written,
// so that a failure says why it cannot be: never "no such file" for a folder without write access.
TEST(Save, AMissingUserDatabaseFailsWithItsTrueCause)
{
    TempDir dir;
    // A file where the database's folder must be.
    {
        // A regular file named 'plain' stands where a folder must be, so 'plain/termika' cannot be
        // created, a different error from a missing path.
        std::ofstream(dir / "plain") << "x";
        const auto folder = dir / "plain" / "termika";
        EXPECT_EQ(SaveFailureIn(folder), "Не могу создать каталог " + folder.string() + ": Часть пути - не каталог");
    }
    // A home folder without write permission.
    {
        const auto home = dir / "home";
        std::filesystem::create_directories(home);
        // The temporary folder gets exec for group and others, so the unprivileged child can pass
        // through it to `home`.
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec
                | std::filesystem::perms::others_exec);
        // `home` can be read and entered by everyone but written by no one, so creating .local
        // under it is denied.
        std::filesystem::permissions(home, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
                | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
        const auto folder = home / ".local/share/termika";
        const std::string message = SaveFailureAsUser(folder);
        // Write permission is restored before any skip or check, so the TempDir can still remove
        // its contents.
        std::filesystem::permissions(home, std::filesystem::perms::owner_all);
        if (message.empty())
            GTEST_SKIP() << "no user without root's rights to run as";
        EXPECT_EQ(message, "Не могу создать каталог " + folder.string() + ": Отказано в доступе");
    }
    // Where the folder can be made, the database is made and the substance written.
    EXPECT_EQ(SaveFailureIn(dir / "made" / "termika"), "saved");
    EXPECT_TRUE(DatabaseSet(dir / "made" / "termika").IndexExists(0));
}

TEST(Save, NewGasKeepsItsStateConstants)
{
    TempDir dir;
    // Database 0 is empty, so the new gas takes index position 0.
    WriteDatabase(dir.Path(), 0, {});
    const DatabaseSet set(dir.Path());
    GasSubstance g;
    g.Formula = "NH3";
    g.Comp[10] = kStateGas;
    g.Diameter = 2.9f;
    g.CharTemp = 558.3f;
    // There are no polynomials, yet the save still writes the header holding Diameter and
    // CharTemp.
    SaveSubstance(set, g);
    EXPECT_EQ(g.IndexPos, 0);
    const auto back = LoadAt(set, 0, 0);
    EXPECT_EQ(back.Diameter, 2.9f);
    EXPECT_EQ(back.CharTemp, 558.3f);
    EXPECT_EQ(back.PolyCount, 0);
}

TEST(Save, NameThatCodePage866CannotHoldIsRefused)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, {});
    const DatabaseSet set(dir.Path());
    GasSubstance g;
    g.Formula = "O3";
    // The em dash has no code page 866 form, so this name cannot be stored.
    g.RusName = W("Озон — аллотроп");
    try {
        SaveSubstance(set, g);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(MessageOf(e), "Название \"Озон — аллотроп\" содержит символ «—», который нельзя сохранить в базе данных");
    }
    // The name is checked before anything is written, so all three files are still empty.
    EXPECT_EQ(std::filesystem::file_size(set.IndexPath(0)), 0u);
    EXPECT_EQ(std::filesystem::file_size(set.HeaderPath(0)), 0u);
    EXPECT_EQ(std::filesystem::file_size(set.PolyPath(0)), 0u);
}

TEST(Save, ANewSubstanceNeverTakesARecordAnOlderOneUses)
{
    const struct {
        const char* name;
        bool emptyHeader, shortPolys;
    } cases[] = { { "header file emptied", true, false }, { "polynomial file cut", false, true } };
    for (const auto& c : cases) {
        TempDir dir;
        WriteDatabase(dir.Path(), 0,
            { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1) }), Gas("O2", { { 8, 2 } }, { Poly(300, 1000, 2), Poly(1000, 2000, 3) }) });
        const DatabaseSet set(dir.Path());
        // The emptied header file no longer holds H2's header, which the index still refers to.
        if (c.emptyHeader)
            WriteBytes(set.HeaderPath(0), {});
        if (c.shortPolys) {
            auto polys = ReadBytes(set.PolyPath(0));
            // O2 refers to polynomial records 1..2. Cutting one 36-byte record removes record 2,
            // where an append would now land.
            polys.resize(polys.size() - 36); // the last polynomial of O2 is gone
            WriteBytes(set.PolyPath(0), polys);
        }
        const auto index = ReadBytes(set.IndexPath(0)), header = ReadBytes(set.HeaderPath(0)), polys = ReadBytes(set.PolyPath(0));
        GasSubstance n;
        n.Formula = "N2";
        n.PolyCount = 1;
        n.Poly(1) = Poly(300, 1000, 4);
        try {
            SaveSubstance(set, n);
            ADD_FAILURE() << c.name << ": written";
        } catch (const Error& e) {
            const std::string m = MessageOf(e);
            // The error names the substance whose reference runs past its file: H2 for the header,
            // O2 for the polynomials.
            EXPECT_NE(m.find("короче, чем на него ссылается"), std::string::npos) << m;
            EXPECT_NE(m.find(c.emptyHeader ? "запись вещества H2" : "запись вещества O2"), std::string::npos) << m;
        }
        EXPECT_EQ(ReadBytes(set.IndexPath(0)), index) << c.name;
        EXPECT_EQ(ReadBytes(set.HeaderPath(0)), header) << c.name;
        EXPECT_EQ(ReadBytes(set.PolyPath(0)), polys) << c.name;
        // IndexPos stays -1, so a later save still treats the substance as new.
        EXPECT_EQ(n.IndexPos, -1) << c.name;
    }
}

TEST(Save, AFileAnotherReaderHoldsCannotBeWritten)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1) }) });
    const DatabaseSet set(dir.Path());
    auto h2 = LoadAt(set, 0, 0);
    DatabaseReader reader(set, 0);
    reader.ReadIndex(0); // holds the index file open for reading
    // The reader's open index file makes the save throw an Error.
    EXPECT_THROW(SaveSubstance(set, h2), Error);
}

TEST(Save, MissingFileFailsAndChangesNothing)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1) }) });
    const DatabaseSet set(dir.Path());
    // Without the polynomial file the save fails. The top message is generic, and its cause names
    // the missing file.
    std::filesystem::remove(set.PolyPath(0));
    const auto indexBefore = ReadBytes(set.IndexPath(0));
    GasSubstance g;
    g.Formula = "O2";
    try {
        SaveSubstance(set, g);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(MessageOf(e), "Работа с базой данных невозможна");
        EXPECT_EQ(CauseOf(e), "Не могу открыть файл " + set.PolyPath(0).string() + ": Нет такого файла");
    }
    EXPECT_EQ(ReadBytes(set.IndexPath(0)), indexBefore);
    EXPECT_EQ(g.IndexPos, -1);
}

TEST(Save, RefusalsLeaveEveryFileAsItWas)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, { Gas("H2", { { 1, 2 } }, { Poly(300, 1000, 1) }) });
    WriteDatabase(dir.Path(), 1, { Gas("O2", { { 8, 2 } }, { Poly(300, 1000, 2) }) });
    const DatabaseSet set(dir.Path());
    // Holds the bytes of all six files of databases 0 and 1, in the order `unchanged` compares
    // them.
    std::vector<std::vector<uint8_t>> before;
    for (int db : { 0, 1 })
        for (const auto& p : { set.IndexPath(db), set.HeaderPath(db), set.PolyPath(db) })
            before.push_back(ReadBytes(p));
    const auto unchanged = [&] {
        std::size_t k = 0;
        for (int db : { 0, 1 })
            for (const auto& p : { set.IndexPath(db), set.HeaderPath(db), set.PolyPath(db) })
                if (ReadBytes(p) != before[k++])
                    return false;
        return true;
    };
    // A substance of a shipped database is never written, new or loaded.
    auto o2 = LoadAt(set, 1, 0);
    o2.Poly(1).f[0] = 99;
    GasSubstance fresh;
    fresh.DbIndex = 1;
    fresh.Formula = "N2";
    for (Substance* s : std::initializer_list<Substance*> { &o2, &fresh }) {
        try {
            SaveSubstance(set, *s);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(MessageOf(e), "Записывать можно только в пользовательскую базу данных");
        }
    }
    // A formula that is no formula is refused before any file is opened.
    GasSubstance bad;
    bad.Formula = "Xy2";
    // Xy is no element, so the formula is refused before any file is touched.
    EXPECT_THROW(SaveSubstance(set, bad), Error);
    EXPECT_EQ(bad.IndexPos, -1);
    EXPECT_TRUE(unchanged());
}
