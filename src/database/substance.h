#pragma once
// Substances: one chemical species in one state, with up to nine polynomials of the reduced Gibbs
// energy Ф(w), w = T/10000, from which every thermodynamic function is derived:
//   Ф  = f1 + f2·ln w + f3/w² + f4/w + f5·w + f6·w² + f7·w³
//   S  = f1 + f2·(ln w + 1) − f3/w² + 2·f5·w + 3·f6·w² + 4·f7·w³
//   H  = 10000·(f2·w − 2·f3/w − f4 + f5·w² + 2·f6·w³ + 3·f7·w⁴)
//   Cp = f2 + 2·f3/w² + 2·f5·w + 6·f6·w² + 12·f7·w³
//   G  = −10000·w·Ф = H − T·S
//   dФ/dT = 0.0001·(f2/w − 2·f3/w³ − f4/w² + f5 + 2·f6·w + 3·f7·w²)
// Arithmetic is extended precision; every result is in the current energy unit (EnergyFactor).

#include "database/database_files.h"
#include "foundation/units.h"

#include <cmath>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace termika {

//! Function kinds of the expression language.
enum FunctionKind : int { kFuncCp = 1, kFuncS = 2, kFuncH = 3, kFuncG = 4, kFuncPhi = 5 };

//! "Cp", "S", "H", "G", "Ф" for kinds 1..5 (Windows-1251); the empty text otherwise.
std::string FunctionName(int kind);

class Substance;

//! Ф and dФ/dT of one polynomial record at w, times `factor` (EnergyFactor for the current unit):
//! for callers that work on their own copies of the records (the phase diagram worker).
inline double PolyPhi(const PolyRec& p, double w, long double factor);
inline double PolyPhiLn(const PolyRec& p, double w, long double lnW, long double factor);
inline double PolyDPhiDT(const PolyRec& p, double w, long double factor);

//! A thermodynamic function bound to a substance, called with (polynomial number, w).
struct SubstanceFunction {
    const Substance* substance = nullptr;
    double (Substance::*fn)(int, double) const = nullptr;
    double operator()(int i, double w) const { return (substance->*fn)(i, w); }
};

class Substance {
public:
    Substance() = default;
    Substance(const Substance&) = default;
    Substance& operator=(const Substance&) = default;
    virtual ~Substance() = default;

    std::string RusName; //!< Windows-1251, at most 45 characters
    std::string EngName;
    float Mass = 0; //!< [g/mol]
    std::string Name; //!< identifier in expressions and lists, e.g. H2O_1; at most 20 characters
    std::string Formula; //!< as typed by the user; only for a new substance
    int32_t PolyCount = 0;
    std::array<PolyRec, kMaxPolys> Polys {}; //!< polynomial i is Polys[i − 1]
    Composition Comp {};
    uint8_t DbIndex = 0;
    std::string Source; //!< literature source of a new substance; never stored in the files
    int32_t IndexPos = -1; //!< byte position of the index record; −1 for a substance not yet saved

    //! Fills the substance from the index record at `position` of its database (DbIndex).
    virtual void Load(DatabaseReader& reader, int32_t position);
    //! Opens the database files for this one load.
    void Load(const DatabaseSet& set, int32_t position);

    virtual bool IsGas() const = 0;
    //! The two state constants as the header record stores them.
    virtual std::pair<float, float> StateValues() const = 0;

    //! Polynomial i (1..9); throws std::out_of_range otherwise.
    const PolyRec& Poly(int i) const;
    PolyRec& Poly(int i);

    double CalcCp(int i, double w) const;
    double CalcS(int i, double w) const;
    double CalcH(int i, double w) const;
    double CalcG(int i, double w) const;
    double CalcPhi(int i, double w) const;
    double CalcDPhiDT(int i, double w) const;
    //! Ф, S and G given ln w as well (w > 0): a run that evaluates several functions at one
    //! temperature takes the logarithm once. Results are those of CalcPhi, CalcS and CalcG.
    double CalcPhiLn(int i, double w, long double lnW) const;
    double CalcSLn(int i, double w, long double lnW) const;
    double CalcGLn(int i, double w, long double lnW) const;

    //! Kind 1..5 to its function; throws std::out_of_range for another kind.
    SubstanceFunction FunctionOf(int kind) const;

    //! The polynomial for temperature T [K]: the first whose Tmax is not below T; polynomial 1 below
    //! the whole range and the last above it, which clears *inRange. Throws MathError when the
    //! substance has no polynomial.
    int PolyIndex(double T, bool* inRange = nullptr) const;

    //! Tmin of polynomial 1 and Tmax of the last; throw std::out_of_range without polynomials.
    double MinT() const;
    double MaxT() const;

protected:
    //! The reading shared by both states; returns the header for the state's own completion.
    HeaderRec LoadCommon(DatabaseReader& reader, int32_t position);
};

class CondSubstance : public Substance {
public:
    float Density = 0; //!< [g/cm³]; 0 when the molar volume is missing

    void Load(DatabaseReader& reader, int32_t position) override;
    using Substance::Load;
    bool IsGas() const override { return false; }
    std::pair<float, float> StateValues() const override;

    //! Phases 1..8 from the lowest temperature, a new one after every rise of H at a boundary;
    //! the last polynomial gets 9.
    void NumberPhases();
};

class GasSubstance : public Substance {
public:
    float Diameter = 0; //!< [Å]
    float CharTemp = 0; //!< [K]

    void Load(DatabaseReader& reader, int32_t position) override;
    using Substance::Load;
    bool IsGas() const override { return true; }
    std::pair<float, float> StateValues() const override { return { Diameter, CharTemp }; }
};

// ---- the functions, inline: an expression run evaluates them at every step ----

namespace detail {
    [[noreturn]] void ThrowNonFinite(double value);
    [[noreturn]] void ThrowNoValueAt(double w); //!< w = 0 divides by zero; w < 0 has no logarithm
    [[noreturn]] void ThrowPolyNumber(int i);
    [[noreturn]] void ThrowNoPolynomials();

    //! The extended result rounded to a double, failing as the platform would on what it cannot hold.
    inline double Checked(long double r)
    {
        const double d = static_cast<double>(r);
        if (std::isfinite(d)) [[likely]]
            return d;
        ThrowNonFinite(d);
    }

    //! The stored single-precision coefficients widened to extended precision before any
    //! arithmetic: an integer times a float (3·f6) would otherwise be rounded to single precision.
    struct Coefficients {
        std::array<long double, 7> v;
        explicit Coefficients(const PolyRec& p)
            : v { p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], p.f[5], p.f[6] }
        {
        }
        long double operator[](std::size_t k) const { return v[k]; }
    };
} // namespace detail

inline const PolyRec& Substance::Poly(int i) const
{
    if (i < 1 || i > kMaxPolys) [[unlikely]]
        detail::ThrowPolyNumber(i);
    return Polys[static_cast<std::size_t>(i - 1)];
}

inline PolyRec& Substance::Poly(int i)
{
    return const_cast<PolyRec&>(std::as_const(*this).Poly(i));
}

inline double PolyPhiLn(const PolyRec& p, double w, long double lnW, long double factor)
{
    const detail::Coefficients f(p);
    const long double x = w;
    return detail::Checked(
        (f[0] + f[1] * lnW + f[2] / (x * x) + f[3] / x + f[4] * x + f[5] * x * x + f[6] * x * x * x) * factor);
}

inline double Substance::CalcPhiLn(int i, double w, long double lnW) const
{
    return PolyPhiLn(Poly(i), w, lnW, EnergyFactor);
}

inline double Substance::CalcSLn(int i, double w, long double lnW) const
{
    const detail::Coefficients f(Poly(i));
    const long double x = w;
    return detail::Checked(
        (f[0] + f[1] * (lnW + 1) - f[2] / (x * x) + 2 * f[4] * x + 3 * f[5] * x * x + 4 * f[6] * x * x * x)
        * EnergyFactor);
}

inline double Substance::CalcGLn(int i, double w, long double lnW) const
{
    const long double phi = CalcPhiLn(i, w, lnW);
    return detail::Checked(-10000 * static_cast<long double>(w) * phi);
}

inline double Substance::CalcPhi(int i, double w) const
{
    if (!(w > 0)) [[unlikely]]
        detail::ThrowNoValueAt(w);
    return CalcPhiLn(i, w, std::log(static_cast<long double>(w)));
}

inline double Substance::CalcS(int i, double w) const
{
    if (!(w > 0)) [[unlikely]]
        detail::ThrowNoValueAt(w);
    return CalcSLn(i, w, std::log(static_cast<long double>(w)));
}

inline double Substance::CalcG(int i, double w) const
{
    if (!(w > 0)) [[unlikely]]
        detail::ThrowNoValueAt(w);
    return CalcGLn(i, w, std::log(static_cast<long double>(w)));
}

inline double Substance::CalcH(int i, double w) const
{
    if (w == 0) [[unlikely]]
        detail::ThrowNoValueAt(w);
    const detail::Coefficients f(Poly(i));
    const long double x = w;
    return detail::Checked(
        10000 * (f[1] * x - 2 * f[2] / x - f[3] + f[4] * x * x + 2 * f[5] * x * x * x + 3 * f[6] * x * x * x * x)
        * EnergyFactor);
}

inline double Substance::CalcCp(int i, double w) const
{
    if (w == 0) [[unlikely]]
        detail::ThrowNoValueAt(w);
    const detail::Coefficients f(Poly(i));
    const long double x = w;
    return detail::Checked(
        (f[1] + 2 * f[2] / (x * x) + 2 * f[4] * x + 6 * f[5] * x * x + 12 * f[6] * x * x * x) * EnergyFactor);
}

inline double PolyDPhiDT(const PolyRec& p, double w, long double factor)
{
    if (w == 0) [[unlikely]]
        detail::ThrowNoValueAt(w);
    const detail::Coefficients f(p);
    const long double x = w;
    return detail::Checked(0.0001L
        * (f[1] / x - 2 * f[2] / (x * x * x) - f[3] / (x * x) + f[4] + 2 * f[5] * x + 3 * f[6] * x * x) * factor);
}

inline double PolyPhi(const PolyRec& p, double w, long double factor)
{
    if (!(w > 0)) [[unlikely]]
        detail::ThrowNoValueAt(w);
    return PolyPhiLn(p, w, std::log(static_cast<long double>(w)), factor);
}

inline double Substance::CalcDPhiDT(int i, double w) const
{
    return PolyDPhiDT(Poly(i), w, EnergyFactor);
}

inline int Substance::PolyIndex(double T, bool* inRange) const
{
    if (PolyCount <= 0) [[unlikely]]
        detail::ThrowNoPolynomials();
    const int count = PolyCount < kMaxPolys ? PolyCount : kMaxPolys;
    int i = 1;
    while (i <= count && T > Polys[static_cast<std::size_t>(i - 1)].Tmax)
        ++i;
    if (i == 1 && T < Polys[0].Tmin) {
        if (inRange)
            *inRange = false;
        return 1;
    }
    if (i > count) {
        if (inRange)
            *inRange = false;
        return count;
    }
    return i;
}

//! The substances of the last search and new ones entered by the user; owns them.
class SubstanceList {
public:
    SubstanceList() = default;
    SubstanceList(const SubstanceList&) = delete;
    SubstanceList& operator=(const SubstanceList&) = delete;
    ~SubstanceList() { ClearSubstances(); }

    Substance& Add(std::unique_ptr<Substance> s);
    Substance& At(std::size_t position) const { return *items_.at(position); }
    std::size_t Count() const { return items_.size(); }
    //! The substance with this Name, or null.
    Substance* FindByName(const std::string& name) const;
    //! Destroys every substance, from the last to the first.
    void ClearSubstances();

private:
    std::vector<std::unique_ptr<Substance>> items_;
};

//! The process-wide substance list.
extern SubstanceList FoundSubstances;

//! The standard temperature 298.15 K as the system holds it (single precision).
inline constexpr float kStandardT = 298.15f;

//! Standard values at 298.15 K with the polynomial PolyIndex gives there; each value is empty when
//! its evaluation failed (S, H, Cp each on their own, G and −G/(RT) together).
struct StandardValues {
    int Poly = 0;
    std::optional<double> S; //!< [energy unit/(mol·K)]
    std::optional<double> H; //!< [energy unit/mol]
    std::optional<double> Cp; //!< [energy unit/(mol·K)]
    std::optional<double> G; //!< H − T·S [energy unit/mol]
    std::optional<double> GRT; //!< −G/(R·T), dimensionless
};
//! With poly 0 the polynomial PolyIndex gives for 298.15 K (throws MathError when the substance has
//! no polynomial); otherwise that polynomial.
StandardValues ComputeStandardValues(const Substance& s, int poly = 0);

//! The texts of the standard values as the information window shows them: 4 significant digits,
//! H in kilo-units ("0" below 0.001), the empty text for a value that failed.
struct StandardTexts {
    std::string H, S, Cp, G, GRT;
};
StandardTexts FormatStandardValues(const StandardValues& v, char separator);

//! The phase as shown: "" for 0 (gas), "A".."H" for 1..8, "L" for 9.
std::string PhaseName(int phase);

} // namespace termika
