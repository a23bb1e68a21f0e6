#pragma once
// Chemical equilibrium by minimising the Gibbs energy: the gases form one ideal mixture,
// μ = G(T) + RT·ln(p·x / 1 atm), each condensed substance is a pure phase, μ = G(T). The problem is
// convex; it is solved in its dual, the element potentials λ (μ/RT of one mole of each element):
//   maximise b·λ  subject to  Σ exp(a_j·λ − g_j) ≤ 1 over the gases, c_k·λ ≤ g_k for each condensed
// phase, first by a barrier method from a point inside, then by Newton's method on the equations
// of the phases present (the phase set changed as the amounts and driving forces say). Gas mole
// fractions are x_j = exp(a_j·λ − g_j), so traces are exact far below the main species. Every
// answer is checked before it is returned; a failed check is an error.

#include "database/substance.h"
#include "foundation/errors.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace termika {

//! A fault of the input (no candidate for an element, a negative amount, a composition the
//! candidates cannot make up) or a result that failed its check.
class EquilibriumError : public Error {
public:
    using Error::Error;
};

//! Element amounts: element number → mol of atoms.
using ElementAmounts = std::vector<std::pair<int, double>>;

//! The element amounts of a mixture of substances (mol of each); throws EquilibriumError for a
//! negative or non-finite amount.
ElementAmounts AmountsOfMixture(const std::vector<std::pair<const Substance*, double>>& mixture);

//! The candidates: every substance of the list made only of the given elements, in list order.
std::vector<const Substance*> CandidatesOf(const SubstanceList& list, const ElementAmounts& elements);

struct EquilibriumProblem {
    double T = 298.15; //!< [K]
    double P = 1; //!< [atm]
    ElementAmounts Elements;
    //! Candidates; one named twice (the same substance or the same name) is taken once.
    std::vector<const Substance*> Candidates;
    //! Use a substance outside its polynomials' interval (marked): a gas on either side, a condensed
    //! phase below its interval only (above its top it is always left out).
    bool Extrapolate = false;
};

struct EquilibriumSpecies {
    const Substance* Subject = nullptr;
    bool Gas = true;
    double Moles = 0;
    double GasFraction = 0; //!< mole fraction in the gas; 0 for a condensed phase
    bool Extrapolated = false; //!< its polynomials do not cover T
};

struct EquilibriumResult {
    double T = 0, P = 0;
    std::vector<EquilibriumSpecies> Species; //!< every candidate used, in candidate order, each once
    std::vector<const Substance*> LeftOut; //!< candidates whose polynomials do not cover T
    double GasMoles = 0;
    std::vector<std::pair<int, double>> Potentials; //!< element → λ = μ/RT
    double Residual = 0; //!< largest element-balance residual, each element relative to its own amount
    double TotalMoles() const;
    //! A species was taken outside its polynomials: the answer rests on extrapolated data.
    bool Extrapolated() const;
    //! Σ n·H of the species in the current energy unit [per the amounts given].
    double Enthalpy() const;
};

//! Solves problems one after another, each starting from the previous answer when it can (a
//! sweep over T or p).
class EquilibriumSolver {
public:
    //! The equilibrium; throws EquilibriumError for a fault of the input or a failed check, and
    //! MathError when a substance's function has no value at T.
    EquilibriumResult Solve(const EquilibriumProblem& problem);
    //! Forgets the previous answer.
    void Reset() { warm_.reset(); }

    //! Counts of the last Solve, for tests and benchmarks.
    int BarrierSteps = 0, NewtonSteps = 0;
    bool WarmStarted = false;

private:
    struct Warm {
        std::vector<int> elements;
        std::vector<const Substance*> species;
        std::vector<double> lambda;
        double gasMoles = 0; // per mole of atoms
        std::vector<double> condensedMoles; // per species, per mole of atoms
    };
    std::optional<Warm> warm_;
};

//! The temperature at which the equilibrium products of `mixture` at pressure P have the enthalpy
//! the mixture has at T0 (adiabatic, constant pressure). Searched between the lowest and highest
//! temperature the candidates cover; throws EquilibriumError when it lies outside.
struct AdiabaticResult {
    double T = 0;
    EquilibriumResult State;
    //! The enthalpy is met only part way through a change of phase at T (a phase appearing, or a
    //! substance's polynomials meeting with a jump of H): the state is that of one side.
    bool PartialTransition = false;
    //! The state or the mixture's enthalpy at T0 used a substance outside its polynomials.
    bool Extrapolated = false;
};
AdiabaticResult AdiabaticTemperature(const std::vector<std::pair<const Substance*, double>>& mixture, double T0,
    double P, const std::vector<const Substance*>& candidates, bool extrapolate = false);

//! "вещество: mol" style checks of a result against its problem, as Solve performs them; returns
//! the first failure, or the empty text when the result passes.
std::string CheckEquilibrium(const EquilibriumProblem& problem, const EquilibriumResult& result);

} // namespace termika
