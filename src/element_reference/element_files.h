#pragma once
// The element reference files: element.bas (531-byte records, one per element 1..109) and
// izotop.bas (44-byte isotope records), with their 6-byte reals.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace termika {

//! A 6-byte real: byte 0 the exponent with bias 129 (0 means the value 0), bytes 1..5 a 39-bit
//! mantissa with a hidden leading 1, little-endian, the sign in the top bit of byte 5:
//! ±(1 + m/2³⁹)·2^(e − 129). Throws std::range_error for a value beyond its range (about
//! 1.7e38) or not finite; values below its smallest (about 2.9e-39) become 0.
std::array<uint8_t, 6> EncodeReal48(double value);
double DecodeReal48(std::span<const uint8_t, 6> bytes);

//! The value of a real field that means "not known".
inline constexpr double kUnknown = -1;

//! One record of element.bas. Texts are Windows-1251.
struct ElementInfo {
    static constexpr std::size_t Size = 531;
    std::string Use; //!< at most 128 characters
    std::string Production; //!< at most 128
    std::string ProductionPerYear; //!< [t], at most 128
    std::string ElectronConfiguration; //!< at most 20
    std::string OxideValence; //!< at most 15
    double Electronegativity = kUnknown;
    double IonizationPotential = kUnknown; //!< [eV]
    double AtomicMass = kUnknown; //!< [kg]
    double BoilingPoint = kUnknown; //!< [K]
    double MeltingPoint = kUnknown; //!< [K]
    double Density = kUnknown; //!< [g/cm³]
    double MolarVolume = kUnknown; //!< [cm³/mol]
    double AtomicRadius = kUnknown; //!< [m]
    double ValenceRadius = kUnknown; //!< [m]
    double Reserved = kUnknown; //!< offset 478, not shown
    double HeatOfEvaporation = kUnknown; //!< [J/mol]
    double HeatOfFusion = kUnknown; //!< [J/mol]
    double HeatCapacity = kUnknown; //!< [J/(kg·K)]
    double ThermalConductivity = kUnknown; //!< [W/(cm·K)]
    double Resistivity = kUnknown; //!< [Ω·cm]
    double ResistivityCoefficient = kUnknown; //!< [1/K]
    double DebyeTemperature = kUnknown; //!< [K]
    int32_t FirstIsotope = 0; //!< record number in izotop.bas, from 0
    uint8_t IsotopeCount = 0; //!< at most 20

    static ElementInfo Decode(std::span<const uint8_t, Size> bytes);
    //! Texts longer than their field are cut.
    void Encode(std::span<uint8_t, Size> bytes) const;
};

//! One record of izotop.bas: four texts of at most 10 characters, shown as stored.
struct IsotopeRec {
    static constexpr std::size_t Size = 44;
    std::string Mass, Abundance, HalfLife, Decay;

    static IsotopeRec Decode(std::span<const uint8_t, Size> bytes);
    void Encode(std::span<uint8_t, Size> bytes) const;
};

inline constexpr int kMaxIsotopes = 20;

//! Record n (1..109) of element.bas. Throws Error "Ошибка при обращении к файлу element.bas" when
//! the file cannot be read or the record is not whole, and for an isotope count above 20.
ElementInfo ReadElementInfo(const std::filesystem::path& elementFile, int n);
//! The isotope records of an element; reads nothing when it has none. Throws Error naming the
//! file when they cannot be read.
std::vector<IsotopeRec> ReadIsotopes(const std::filesystem::path& isotopeFile, const ElementInfo& element);

} // namespace termika
