/*
 * Converts records of element.bas and izotop.bas between their byte layout and ElementInfo or
 * IsotopeRec, and reads them from disk. Texts are length-prefixed: a count byte comes before a
 * field of fixed capacity, so a 128-character text takes 129 bytes. Reals are 6-byte values that
 * EncodeReal48 and DecodeReal48 turn to and from doubles. ReadElementInfo fetches one element
 * record by its number, and ReadIsotopes then uses that record's FirstIsotope and IsotopeCount to
 * fetch its run of isotope records.
 */
#include "element_reference/element_files.h"

#include "foundation/binary_file.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace termika {

std::array<uint8_t, 6> EncodeReal48(double value)
{
    std::array<uint8_t, 6> b {};
    if (!std::isfinite(value))
        throw std::range_error("a 6-byte real cannot hold a value that is not finite");
    if (value == 0)
        return b;
    int exp2;
    const double frac = std::frexp(std::fabs(value), &exp2); // |value| = frac·2^exp2, frac in [0.5, 1)
    // e − 129 equals exp2 − 1 because 2·frac lies in [1, 2). For 3.0, frexp gives 0.75 and 2, so e
    // = 130 and m = 0.5·2³⁹ = 2³⁸, which DecodeReal48 turns back into 1.5·2¹ = 3.
    int e = exp2 + 128; // |value| = (2·frac)·2^(e − 129)
    auto m = static_cast<uint64_t>(std::llround(std::ldexp(2 * frac - 1, 39)));
    // A fraction just under 1 can round the 39-bit mantissa up to 2³⁹, which no longer fits; the
    // value then becomes 1.0 times the next power of two.
    if (m == (uint64_t { 1 } << 39)) { // rounded up to the next power of two
        m = 0;
        ++e;
    }
    // The format has no subnormal form, so an exponent of 0 or less gives the all-zero encoding,
    // the same as the value 0.
    if (e <= 0)
        return b; // below the smallest: 0
    if (e > 255)
        throw std::range_error("value beyond the range of a 6-byte real");
    b[0] = static_cast<uint8_t>(e);
    // The mantissa uses bits 0..38, which leaves bit 39, the top bit of byte 5, free for the sign
    // set below.
    for (int k = 0; k < 5; ++k)
        b[static_cast<std::size_t>(1 + k)] = static_cast<uint8_t>(m >> (8 * k));
    if (value < 0)
        b[5] |= 0x80;
    return b;
}

double DecodeReal48(std::span<const uint8_t, 6> b)
{
    if (b[0] == 0)
        return 0;
    uint64_t m = 0;
    for (int k = 4; k >= 0; --k)
        m = (m << 8) | b[static_cast<std::size_t>(1 + k)];
    // Removes the sign bit from the mantissa before it is scaled.
    m &= (uint64_t { 1 } << 39) - 1;
    const double v = std::ldexp(1 + std::ldexp(static_cast<double>(m), -39), b[0] - 129);
    return (b[5] & 0x80) ? -v : v;
}

namespace {

    std::string GetText(const uint8_t* p, std::size_t capacity)
    {
        // Byte 0 is the stored length. A length above the capacity is cut to it, so a bad length
        // byte cannot read past the field.
        return std::string(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], capacity));
    }

    void PutText(uint8_t* p, std::size_t capacity, const std::string& text)
    {
        const std::size_t n = std::min(text.size(), capacity);
        // Zeroes the count byte and the whole capacity, so no bytes of an older, longer text stay
        // behind the new one.
        std::memset(p, 0, capacity + 1);
        p[0] = static_cast<uint8_t>(n);
        std::memcpy(p + 1, text.data(), n);
    }

    // The real fields from offset 424 on, in file order.
    template <class Info> auto RealFields(Info& e)
    {
        // Decode and Encode walk this list by index, six bytes a field from offset 424, so the
        // order must follow the file layout. Reserved, the tenth entry, sits at 424 + 9·6 = 478.
        // When called from Encode, the list holds pointers to const fields.
        return std::array { &e.Electronegativity, &e.IonizationPotential, &e.AtomicMass, &e.BoilingPoint,
            &e.MeltingPoint, &e.Density, &e.MolarVolume, &e.AtomicRadius, &e.ValenceRadius, &e.Reserved,
            &e.HeatOfEvaporation, &e.HeatOfFusion, &e.HeatCapacity, &e.ThermalConductivity, &e.Resistivity,
            &e.ResistivityCoefficient, &e.DebyeTemperature };
    }

    constexpr std::size_t kRealsAt = 424;


} // namespace

ElementInfo ElementInfo::Decode(std::span<const uint8_t, Size> b)
{
    ElementInfo e;
    // The text fields lie back to back, each a count byte plus its capacity, at 0, 129, 258, 387
    // and 408 (387 + 21). They end at 424, where the reals begin.
    e.Use = GetText(b.data(), 128);
    e.Production = GetText(b.data() + 129, 128);
    e.ProductionPerYear = GetText(b.data() + 258, 128);
    e.ElectronConfiguration = GetText(b.data() + 387, 20);
    e.OxideValence = GetText(b.data() + 408, 15);
    auto fields = RealFields(e);
    for (std::size_t k = 0; k < fields.size(); ++k)
        *fields[k] = DecodeReal48(std::span<const uint8_t, 6>(b.data() + kRealsAt + 6 * k, 6));
    // The 17 reals end at 424 + 17·6 = 526. The isotope start is a little-endian 32-bit integer at
    // 526..529, and the count is byte 530, the last of the 531.
    e.FirstIsotope = static_cast<int32_t>(static_cast<uint32_t>(b[526]) | (static_cast<uint32_t>(b[527]) << 8)
        | (static_cast<uint32_t>(b[528]) << 16) | (static_cast<uint32_t>(b[529]) << 24));
    e.IsotopeCount = b[530];
    return e;
}

void ElementInfo::Encode(std::span<uint8_t, Size> b) const
{
    // Clears the whole record first so that its padding holds zeros.
    std::fill(b.begin(), b.end(), uint8_t { 0 });
    PutText(b.data(), 128, Use);
    PutText(b.data() + 129, 128, Production);
    PutText(b.data() + 258, 128, ProductionPerYear);
    PutText(b.data() + 387, 20, ElectronConfiguration);
    PutText(b.data() + 408, 15, OxideValence);
    const auto fields = RealFields(*this);
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const auto r = EncodeReal48(*fields[k]);
        std::copy(r.begin(), r.end(), b.data() + kRealsAt + 6 * k);
    }
    for (int k = 0; k < 4; ++k)
        b[static_cast<std::size_t>(526 + k)] = static_cast<uint8_t>(static_cast<uint32_t>(FirstIsotope) >> (8 * k));
    b[530] = IsotopeCount;
}

IsotopeRec IsotopeRec::Decode(std::span<const uint8_t, Size> b)
{
    // Four fields of 10 characters, each with its count byte, sit at 0, 11, 22 and 33 and fill the
    // 44 bytes.
    return { GetText(b.data(), 10), GetText(b.data() + 11, 10), GetText(b.data() + 22, 10), GetText(b.data() + 33, 10) };
}

void IsotopeRec::Encode(std::span<uint8_t, Size> b) const
{
    PutText(b.data(), 10, Mass);
    PutText(b.data() + 11, 10, Abundance);
    PutText(b.data() + 22, 10, HalfLife);
    PutText(b.data() + 33, 10, Decay);
}

ElementInfo ReadElementInfo(const std::filesystem::path& elementFile, int n)
{
    BinaryFile f;
    std::array<uint8_t, ElementInfo::Size> buf;
    // The file is opened only for a number in 1..109. An open failure reports errno, while a bad
    // number or a short read, checked next, reports no system error.
    if (n >= 1 && n <= 109 && !f.Open(elementFile, BinaryFile::Mode::Read))
        throw Error(FileAccessMessage(elementFile, errno));
    if (n < 1 || n > 109 || f.ReadAt(static_cast<uint64_t>(n - 1) * ElementInfo::Size, buf) != buf.size())
        throw Error(FileAccessMessage(elementFile));
    ElementInfo e = ElementInfo::Decode(buf);
    // A record that passes the size check can still hold a count or start that ReadIsotopes could
    // not use as a run.
    if (e.IsotopeCount > kMaxIsotopes || e.FirstIsotope < 0)
        throw Error(FileAccessMessage(elementFile));
    return e;
}

std::vector<IsotopeRec> ReadIsotopes(const std::filesystem::path& isotopeFile, const ElementInfo& element)
{
    std::vector<IsotopeRec> list;
    // An element with no isotopes never opens the isotope file.
    if (element.IsotopeCount == 0)
        return list;
    BinaryFile f;
    if (!f.Open(isotopeFile, BinaryFile::Mode::Read))
        throw Error(FileAccessMessage(isotopeFile, errno));
    std::vector<uint8_t> buf(IsotopeRec::Size * element.IsotopeCount);
    // An element's isotopes are consecutive records starting FirstIsotope·44 bytes into the file.
    // A short read of the whole run throws.
    if (f.ReadAt(static_cast<uint64_t>(element.FirstIsotope) * IsotopeRec::Size, buf) != buf.size())
        throw Error(FileAccessMessage(isotopeFile));
    for (std::size_t k = 0; k < element.IsotopeCount; ++k)
        list.push_back(IsotopeRec::Decode(
            std::span<const uint8_t, IsotopeRec::Size>(buf.data() + k * IsotopeRec::Size, IsotopeRec::Size)));
    return list;
}

} // namespace termika
