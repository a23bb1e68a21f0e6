/*
 * Tests the six-byte real format and the element and isotope record files. Encoding is checked
 * against exact byte patterns, round-trip precision and the ends of the exponent range. Records
 * are then encoded into a file at their element's position, read back by atomic number, and the
 * element's isotope range is followed into a second file. The rest covers the error text for a
 * missing file, a bad element number, a short file and a damaged isotope count.
 */
#include "element_reference/element_files.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {
// Encodes and then decodes, so the result is the value after one rounding to the six-byte format.
double RoundTrip(double v)
{
    const auto b = EncodeReal48(v);
    return DecodeReal48(b);
}
} // namespace

TEST(Real48, KnownEncodings)
{
    // Each case is checked both ways, so encoder and decoder must agree. For 1.5 = 1.1b × 2⁰ the
    // first byte is 129, and the first fraction bit lands in 0x40 of the last byte because 0x80 is
    // the sign.
    const struct {
        double value;
        std::array<uint8_t, 6> bytes;
    } cases[] = {
        { 0, { 0, 0, 0, 0, 0, 0 } },
        { 1, { 129, 0, 0, 0, 0, 0 } },
        { -1, { 129, 0, 0, 0, 0, 0x80 } }, // "not known"
        { 2, { 130, 0, 0, 0, 0, 0 } },
        { 0.5, { 128, 0, 0, 0, 0, 0 } },
        { 1.5, { 129, 0, 0, 0, 0, 0x40 } }, // top mantissa bit is the highest below the sign
        { -3, { 130, 0, 0, 0, 0, 0xC0 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeReal48(c.value), c.bytes) << c.value;
        EXPECT_EQ(DecodeReal48(c.bytes), c.value) << c.value;
    }
}

TEST(Real48, RoundTripsWithin39Bits)
{
    for (double v : { 55.845, -273.15, 1.380649e-23, 6.02214076e23, 9.274e-26, 1811.0, 0.0001, 7.874 }) {
        // The tolerance is one step of 39 fraction bits relative to the value. For 55.845 that is
        // about 1e-10.
        EXPECT_NEAR(RoundTrip(v), v, std::fabs(v) * std::ldexp(1.0, -39)) << v;
        EXPECT_EQ(RoundTrip(RoundTrip(v)), RoundTrip(v)) << "stable after one rounding";
    }
    // Values with at most 40 significant bits are exact.
    EXPECT_EQ(RoundTrip(1 + std::ldexp(1.0, -39)), 1 + std::ldexp(1.0, -39));
}

TEST(Real48, ExponentRangeEnds)
{
    // From the cases above, the exponent byte is 129 + floor(log2 v). For 2⁻¹²⁸ that gives 1, and
    // for (2 − 2⁻³⁹)·2¹²⁶ it gives 255. 2¹²⁷ would need 256, so it throws, while 2⁻¹³⁰ would need
    // −1 and becomes 0.
    const double smallest = std::ldexp(1.0, -128); // exponent byte 1
    EXPECT_EQ(EncodeReal48(smallest)[0], 1);
    EXPECT_EQ(RoundTrip(smallest), smallest);
    const double largest = std::ldexp(2 - std::ldexp(1.0, -39), 126); // exponent byte 255
    EXPECT_EQ(EncodeReal48(largest)[0], 255);
    EXPECT_EQ(RoundTrip(largest), largest);
    EXPECT_EQ(RoundTrip(std::ldexp(1.0, -130)), 0.0) << "below the range: 0";
    EXPECT_THROW(EncodeReal48(std::ldexp(1.0, 127)), std::range_error);
    EXPECT_THROW(EncodeReal48(INFINITY), std::range_error);
    EXPECT_THROW(EncodeReal48(NAN), std::range_error);
    // Rounding up to the next power of two carries into the exponent.
    EXPECT_EQ(RoundTrip(std::nextafter(2.0, 0.0)), 2.0);
}

TEST(ElementFiles, RecordsRoundTripAndReadBack)
{
    ElementInfo iron;
    iron.ElectronConfiguration = "[Ar] 3d6 4s2";
    iron.OxideValence = "2, 3";
    iron.Use = W("Сталь");
    iron.BoilingPoint = 3134;
    iron.MeltingPoint = 1811;
    iron.AtomicMass = 9.273e-26;
    iron.FirstIsotope = 1;
    iron.IsotopeCount = 2;
    ElementInfo hydrogen;
    hydrogen.IsotopeCount = 0;

    // Element n occupies record n − 1, so hydrogen goes at offset 0 and iron at 25 · Size in a
    // 26-record file.
    std::vector<uint8_t> file(ElementInfo::Size * 26);
    hydrogen.Encode(std::span<uint8_t, ElementInfo::Size>(file.data(), ElementInfo::Size));
    iron.Encode(std::span<uint8_t, ElementInfo::Size>(file.data() + 25 * ElementInfo::Size, ElementInfo::Size));
    std::vector<uint8_t> isotopes(3 * IsotopeRec::Size);
    const IsotopeRec recs[] = { { "1.00782503", "99.9885%", W("стабилен"), "" },
        { "55.934936", "91.754%", W("стабилен"), "" }, { "59.934071", "0", W("2.62e6 лет"), "b-" } };
    for (std::size_t k = 0; k < 3; ++k)
        recs[k].Encode(std::span<uint8_t, IsotopeRec::Size>(isotopes.data() + k * IsotopeRec::Size, IsotopeRec::Size));

    TempDir dir;
    WriteBytes(dir / "element.bas", file);
    WriteBytes(dir / "izotop.bas", isotopes);
    // Fields never set on iron must come back as kUnknown.
    const ElementInfo back = ReadElementInfo(dir / "element.bas", 26);
    EXPECT_EQ(back.ElectronConfiguration, "[Ar] 3d6 4s2");
    EXPECT_EQ(back.OxideValence, "2, 3");
    EXPECT_EQ(back.Use, W("Сталь"));
    EXPECT_EQ(back.BoilingPoint, 3134);
    EXPECT_EQ(back.DebyeTemperature, kUnknown);
    // A tolerance of 1e-36 is about 1e-10 relative, which is within the 48-bit rounding.
    EXPECT_NEAR(back.AtomicMass, 9.273e-26, 1e-36);
    // FirstIsotope is counted from zero: iron's 1 and 2 select isotope records 1 and 2, so list[0]
    // is the second record written.
    const auto list = ReadIsotopes(dir / "izotop.bas", back);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Mass, "55.934936");
    EXPECT_EQ(list[1].HalfLife, W("2.62e6 лет"));
    EXPECT_EQ(list[1].Decay, "b-");

    // An element without isotopes never touches izotop.bas.
    std::filesystem::remove(dir / "izotop.bas");
    // Hydrogen's zero isotope count yields an empty list even though izotop.bas is gone.
    EXPECT_TRUE(ReadIsotopes(dir / "izotop.bas", ReadElementInfo(dir / "element.bas", 1)).empty());
    // Iron needs izotop.bas, so the error names its full path and the reason it could not be
    // opened.
    try {
        ReadIsotopes(dir / "izotop.bas", back);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(WinToUtf8(e.what()), "Ошибка при обращении к файлу " + (dir / "izotop.bas").string() + ": Нет такого файла");
    }
}

TEST(ElementFiles, MissingOrShortFileFails)
{
    TempDir dir;
    // The full path, and why the file could not be opened.
    const std::string message = "Ошибка при обращении к файлу " + (dir / "element.bas").string();
    // With no file, element 1 reports the open failure. For 0 and 110 the message stops after the
    // path with no reason appended.
    for (int n : { 1, 0, 110 }) {
        try {
            ReadElementInfo(dir / "element.bas", n);
            ADD_FAILURE() << n;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), n == 1 ? message + ": Нет такого файла" : message) << n;
        }
    }
    // One full record plus 10 bytes: record 1 reads, but record 2 would run past the end.
    WriteBytes(dir / "element.bas", std::vector<uint8_t>(ElementInfo::Size + 10));
    EXPECT_NO_THROW(ReadElementInfo(dir / "element.bas", 1));
    EXPECT_THROW(ReadElementInfo(dir / "element.bas", 2), Error);
    // An isotope count above 20 is damage.
    std::vector<uint8_t> bad(ElementInfo::Size);
    // The record's isotope count is read from byte 530.
    bad[530] = 21;
    WriteBytes(dir / "element.bas", bad);
    EXPECT_THROW(ReadElementInfo(dir / "element.bas", 1), Error);
}
