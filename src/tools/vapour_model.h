#pragma once
// The saturated vapour pressure of a condensed substance over its gas of the same composition,
// without a window: the partner, the expression texts and names, the pressure in three units,
// and the temperature at which it reaches a given pressure. Every value divides by the
// calculator's R (GasConst), as the one-gas formula "(gas.Ф-cond.Ф)/R" does: the sum over the forms
// of a substance with one form is that gas's pressure, and a boiling point gives back its pressure.

#include "expression/expr.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace termika {

enum class PressureUnit { Pascal = 0, MillimetreHg = 1, Atmosphere = 2 };

//! Same element/count pairs in the same order, up to the terminating zero element (all five
//! pairs when there is none); the state byte is not part of it.
bool SameComposition(const Composition& a, const Composition& b);
//! The first gas of the list with the condensed substance's composition, or null.
const Substance* FindGasPartner(const SubstanceList& list, const Substance& condensed);

//! "(gas.Ф-cond.Ф)/R": ln of the pressure in atmospheres.
std::string VapourBaseText(const Substance& gas, const Substance& condensed);
//! The pressure expression in a unit, as a decimal logarithm or not.
std::string VapourExpressionText(const std::string& base, PressureUnit unit, bool logarithm);
//! The name of a graph line or table column: "log P(H2O, Па)" or "P(H2O), атм" (cut name).
std::string VapourLineName(const Substance& condensed, PressureUnit unit, bool logarithm);
//! The expression over exactly these two substances (other substances of their names in the list
//! do not matter), compiled. The two must have different names (`PairUsable`).
std::unique_ptr<Expr> VapourExpression(
    const Substance& gas, const Substance& condensed, PressureUnit unit, bool logarithm);

//! The expression names both substances: they must not share a name (a user's database can hold a
//! condensed formula without its qualifier).
bool PairUsable(const Substance& gas, const Substance& condensed);

//! The pressure from x = ln(P / 1 atm). Throws MathError when it overflows.
long double PressureFromLn(long double x, PressureUnit unit, bool logarithm);

struct VapourReading {
    enum class State { NoData, Value, Error } Kind = State::NoData;
    std::string Text; //!< "нет данных", the value with 5 significant digits, or "Error"
    bool InRange = false;
    std::string Reason; //!< with "Error": why there is no value (the failure's message), else empty
};
//! The window's reading for its pair and temperature text (in the current unit); "Error" for a pair
//! that shares a name.
VapourReading VapourRecalculate(const Substance* condensed, const Substance* gas, const std::string& temperature,
    PressureUnit unit, bool logarithm, char separator);

//! The temperature [K] at which the pressure is `pressure` in `unit` (not a logarithm), within the
//! range both substances' polynomials cover; nothing when it does not reach it there.
std::optional<double> BoilingTemperature(
    const Substance& gas, const Substance& condensed, long double pressure, PressureUnit unit);

//! A gas whose composition is a whole multiple N of the condensed substance's: the partner above
//! for N = 1, S2 over S[к] for N = 2, Li3Cl3 over LiCl[к] for N = 3.
struct VapourForm {
    const Substance* Gas = nullptr;
    int N = 1;
};
//! Every such gas of the list (element pairs compared in any order), by N, then in list order; of
//! one formula in several databases (S2_0, S2_1) only the first, as it is one gas.
std::vector<VapourForm> VapourForms(const SubstanceList& list, const Substance& condensed);

//! The vapour of every form at one temperature. A form whose polynomials do not cover T is left
//! out of the total (Covered false); the condensed substance's own are used as they are.
struct FormsVapour {
    struct Part {
        VapourForm Form;
        bool Covered = false;
        long double LnPressure = 0; //!< ln(p / 1 atm), p = exp((Ф_N − N·Ф_cond)/R)
    };
    std::vector<Part> Parts;
    bool AnyCovered = false;
    long double LnTotal = 0; //!< ln(Σ p / 1 atm) over the covered forms
    long double MeanMass = 0; //!< [g/mol] of the vapour, Σ p·M / Σ p
    bool CondensedInRange = true;
    //! The share of a covered part in the total (0 for one left out).
    long double Share(const Part& p) const;
};
FormsVapour VapourOfForms(const std::vector<VapourForm>& forms, const Substance& condensed, double T);

//! The range where the total is defined: the condensed substance's polynomials and those of at
//! least one form; lo > hi when there is none.
std::pair<double, double> FormsRange(const std::vector<VapourForm>& forms, const Substance& condensed);

//! The temperature [K] at which the total pressure of the forms is `pressure` in `unit` (the
//! same bracketing as for one gas), within FormsRange; nothing when it is not reached there.
std::optional<double> BoilingTemperatureOfForms(
    const std::vector<VapourForm>& forms, const Substance& condensed, long double pressure, PressureUnit unit);

//! "(S2_1.Ф-2*S[к]_1.Ф)/R": ln of one form's partial pressure in atmospheres.
std::string FormBaseText(const VapourForm& form, const Substance& condensed);
//! The total as an expression of the calculator language, in a unit or as a decimal logarithm:
//! "101325*(EXP(b1)+EXP(b2))". A form is extrapolated there beyond its polynomials, and the
//! expression says so, where the reading leaves it out.
std::string TotalExpressionText(
    const std::vector<VapourForm>& forms, const Substance& condensed, PressureUnit unit, bool logarithm);
//! That expression over exactly the forms and the condensed substance, compiled.
std::unique_ptr<Expr> TotalExpression(
    const std::vector<VapourForm>& forms, const Substance& condensed, PressureUnit unit, bool logarithm);
//! One form's partial pressure, as VapourExpression is the monomer's.
std::unique_ptr<Expr> FormExpression(
    const VapourForm& form, const Substance& condensed, PressureUnit unit, bool logarithm);
//! The window's reading over every form: the total as VapourRecalculate gives one gas's (InRange
//! false when a form is left out or the condensed substance is beyond its polynomials), and a row
//! a form: its name, its partial pressure in the unit ("вне интервала" when left out) and its
//! share of the total in per cent.
struct FormsReading {
    VapourReading Total;
    struct Row {
        std::string Name, Pressure, Share;
    };
    std::vector<Row> Rows;
};
FormsReading VapourRecalculateForms(const Substance* condensed, const std::vector<VapourForm>& forms,
    const std::string& temperature, PressureUnit unit, bool logarithm, char separator);

//! "P(S2_1), атм" for a form, "P(S, все формы), атм" for the total.
std::string FormLineName(const VapourForm& form, const Substance& condensed, PressureUnit unit, bool logarithm);
std::string TotalLineName(const Substance& condensed, PressureUnit unit, bool logarithm);

} // namespace termika
