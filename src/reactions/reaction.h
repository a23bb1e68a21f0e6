#pragma once
// Chemical reactions over the found substances: the text of an equation read into terms, the
// coefficients found or checked with exact fractions, and the reaction's functions at a
// temperature (ΔrCp, ΔrH, ΔrS, ΔrG, ΔrФ, ln K, lg K, K) summed from its substances' functions.
// Texts are Windows-1251; positions count characters from 1, as the expression compiler's do.

#include "database/substance.h"
#include "foundation/errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace termika {

//! An exact fraction with a positive denominator, always in lowest terms. Arithmetic that leaves
//! 64 bits throws MathError "Integer overflow".
class Fraction {
public:
    Fraction() = default;
    Fraction(int64_t numerator, int64_t denominator = 1);

    int64_t Num() const { return num_; }
    int64_t Den() const { return den_; }
    bool IsZero() const { return num_ == 0; }
    long double Value() const { return static_cast<long double>(num_) / static_cast<long double>(den_); }
    //! "2", "1/2", "-3/4".
    std::string Text() const;

    friend Fraction operator+(const Fraction& a, const Fraction& b);
    friend Fraction operator-(const Fraction& a, const Fraction& b);
    friend Fraction operator*(const Fraction& a, const Fraction& b);
    friend Fraction operator/(const Fraction& a, const Fraction& b);
    friend bool operator==(const Fraction& a, const Fraction& b) = default;
    friend bool operator<(const Fraction& a, const Fraction& b);

private:
    int64_t num_ = 0;
    int64_t den_ = 1;
};

//! A fault of an equation text; Position is the character the caret goes before (1-based), 0 when
//! the fault is the whole reaction's (a balance).
class ReactionError : public Error {
public:
    ReactionError(const std::string& message, int position)
        : Error(message)
        , Position(position)
    {
    }
    int Position = 0;
};

struct ReactionTerm {
    Fraction Coefficient; //!< positive
    bool Written = false; //!< the text gave the coefficient
    int Side = 0; //!< −1 a starting substance (left), +1 a product (right)
    const Substance* Subject = nullptr;
    std::string Text; //!< the substance as typed
    int Position = 0; //!< where the term starts in the text
};

//! The reaction's functions at one temperature, in the current energy unit.
struct ReactionValues {
    double T = 0; //!< [K]
    long double Cp = 0, H = 0, S = 0, G = 0, Phi = 0;
    long double LnK = 0, LgK = 0;
    std::optional<long double> K; //!< empty when e^lnK leaves the range of extended precision
    bool InRange = true; //!< every term's polynomial was used inside its interval
    std::vector<bool> TermInRange; //!< the same per term, in the order of Terms
};

//! The functions a reaction shows, in the order of its table's columns.
enum class ReactionFunction { Cp, H, S, G, Phi, LnK, LgK, K };

class Reaction {
public:
    std::vector<ReactionTerm> Terms; //!< starting substances first, then products, as typed
    bool Balanced = false; //!< the coefficients were found, not given

    //! "CH4_1 + 2O2_1 = CO2_1 + 2H2O_1": the substances' names, coefficient 1 not written.
    std::string Equation() const;
    //! The calculator's text of a function: products minus starting substances, e.g.
    //! "CO2_1.G+2*H2O_1.G-CH4_1.G-2*O2_1.G"; ln K is "-(…G…)/(8.31451*T)" (the gas constant of
    //! the data in the current unit, DataGasConstantText, as At uses it), lg K the same over LN(10),
    //! K its EXP.
    std::string FunctionText(ReactionFunction f) const;

    //! The interval every term's polynomials cover: the largest Tmin and the smallest Tmax (the
    //! first above the second when the terms share no temperature).
    double MinT() const;
    double MaxT() const;

    //! The functions at T [K > 0]. Throws MathError when a substance's function has no value.
    ReactionValues At(double T) const;
    //! ΔrG alone, the quantity whose zeros the K = 1 search seeks.
    long double DeltaG(double T) const;
};

//! Reads an equation: terms separated by "+", the sides by "=" or "->", each term an optional
//! coefficient (whole, decimal with "." or ",", or a fraction "1/2", optionally followed by "*")
//! and a substance: a name of the list (H2O_1, H2O[к]_1) or a formula (H2O, CaCO3[к], CaCO3(к))
//! that names the substance of the lowest-numbered database holding it. Then, when no term has a
//! coefficient, finds the smallest whole coefficients that conserve every element; otherwise
//! checks that the given ones do (a term without a coefficient has 1). Throws ReactionError.
Reaction ParseReaction(std::string_view text, const SubstanceList& substances = FoundSubstances);

//! The text with "→" and "⇌" (UTF-8) replaced by "=": one character for one, so positions in the
//! result are those in the text as the user sees it.
std::string ArrowsToEquals(std::string_view utf8);

//! The temperatures inside [MinT, MaxT] where ΔrG changes sign, each solved to a fraction of a
//! millikelvin; a change across a jump of ΔrG (where a polynomial ends) is no root and is left out.
std::vector<double> EquilibriumTemperatures(const Reaction& r);

//! The functions at from, from + step, … up to `to` (with a tolerance for rounding). Throws
//! Error for a step that is not positive, an end below the start, a start at or below 0 K, or
//! more than a million rows;
//! a temperature at which a function has no value gives a row without values (nullopt).
std::vector<std::optional<ReactionValues>> ReactionTable(const Reaction& r, double from, double to, double step);

} // namespace termika
