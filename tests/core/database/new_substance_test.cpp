// Removing a substance from the user's database: one index record goes, every other substance
// reads back as it was written, and a refusal changes no byte.

#include "database/new_substance.h"
#include "fixture_db.h"
#include "foundation/errors.h"

#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {

// The names and polynomials of database 0 in `dir`, in file order.
std::vector<std::pair<std::string, std::vector<PolyRec>>> Contents(const std::filesystem::path& dir)
{
    SubstanceList list;
    DatabaseMask only;
    only.set(0);
    LoadWholeDatabase(dir, only, list);
    std::vector<std::pair<std::string, std::vector<PolyRec>>> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const Substance& s = list.At(i);
        out.push_back({ s.Name, std::vector<PolyRec>(s.Polys.begin(), s.Polys.begin() + s.PolyCount) });
    }
    return out;
}

} // namespace

TEST(RemoveSubstance, EachSubstanceGoesAloneAndTheOthersReadAsWritten)
{
    TempDir first;
    WriteDatabase(first.Path(), 0, DemoSubstances());
    const auto all = Contents(first.Path());
    ASSERT_EQ(all.size(), DemoSubstances().size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        TempDir dir;
        WriteDatabase(dir.Path(), 0, DemoSubstances());
        const DatabaseSet set(dir.Path());
        const auto header = ReadBytes(set.HeaderPath(0)), polys = ReadBytes(set.PolyPath(0));
        EXPECT_EQ(RemoveSubstance(set, all[k].first), set.IndexPath(0));
        auto expected = all;
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(k));
        EXPECT_EQ(Contents(dir.Path()), expected) << all[k].first;
        // Header and polynomial records stay where they are, as unused bytes.
        EXPECT_EQ(ReadBytes(set.HeaderPath(0)), header);
        EXPECT_EQ(ReadBytes(set.PolyPath(0)), polys);
        EXPECT_EQ(ReadBytes(set.IndexPath(0)).size(), (all.size() - 1) * IndexRec::Size);
        EXPECT_FALSE(std::filesystem::exists(dir / "file_1u.bas.new"));
    }
}

TEST(RemoveSubstance, AnUnknownNameChangesNoByte)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, DemoSubstances());
    const DatabaseSet set(dir.Path());
    const auto index = ReadBytes(set.IndexPath(0));
    // A substance of another database and a name nobody has.
    for (const char* name : { "H2O_1", "CaO_0", "" })
        EXPECT_THROW(RemoveSubstance(set, name), Error) << name;
    EXPECT_EQ(ReadBytes(set.IndexPath(0)), index);
}

TEST(RemoveSubstance, ThePartOfAnInterruptedAppendGoesWithIt)
{
    TempDir dir;
    WriteDatabase(dir.Path(), 0, DemoSubstances());
    const DatabaseSet set(dir.Path());
    const auto before = Contents(dir.Path());
    auto index = ReadBytes(set.IndexPath(0));
    index.insert(index.end(), 20, 0x41); // 20 bytes of a record never finished
    WriteBytes(set.IndexPath(0), index);
    RemoveSubstance(set, before.back().first);
    EXPECT_EQ(ReadBytes(set.IndexPath(0)).size(), (before.size() - 1) * IndexRec::Size);
    EXPECT_EQ(Contents(dir.Path()), std::vector(before.begin(), before.end() - 1));
}
