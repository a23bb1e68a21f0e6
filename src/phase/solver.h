#pragma once
// Binary phase diagrams of two condensed substances, each at one of its transitions (polynomial k
// to k + 1): an ideal or quasi-regular "cigar", or a eutectic with an ideal upper phase. No
// window and no thread here: a job holds copies of everything it reads, the results go to a sink,
// and a stop signal is polled where the computation allows it. Temperatures are kelvins,
// compositions mole fractions of the second substance.

#include "database/substance.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace termika {

//! One substance of the pair at its transition, copied from the substance list.
struct PhaseComponent {
    std::string Name; //!< the substance's name (for texts only)
    const Substance* Subject = nullptr; //!< identity only: the pair of one substance draws nothing
    int UpperPoly = 2, LowerPoly = 1; //!< k + 1 and k
    PolyRec Upper {}, Lower {}; //!< copies of the two polynomials
    long double A1 = 0, B1 = 0; //!< "Фаза 1" constants [energy/mol], [energy/(mol·K)]
    long double A2 = 0, B2 = 0; //!< "Фаза 2" constants
    long double AxisBound = 0; //!< working value: one end of the temperature axis
    long double TTrans = 0; //!< Tmax of the lower polynomial [K]
    //! [K] where the lower phase begins: Tmin of the first of the polynomials of the lower one's
    //! phase that follow each other up to it (a fit may split one phase into several pieces).
    long double LowerPhaseTmin = 0;
};

//! Copies the polynomials k and k + 1 of a substance (1 ≤ k < PolyCount) and its transition.
//! Throws Error for a transition the substance does not have.
PhaseComponent MakeComponent(const Substance& s, int lowerPoly);

enum class PhaseKind { Cigar = 1, Eutectic = 2 };

//! Everything one computation reads, copied on the window's thread.
struct PhaseJob {
    PhaseComponent Comp1, Comp2;
    bool QuasiRegular = false;
    //! The consistent model of phase/margules instead; the ideal and quasi-regular models keep
    //! their own behaviour.
    bool Margules = false;
    PhaseKind Kind = PhaseKind::Cigar;
    int SecantT1 = 600, SecantT2 = 700; //!< [K] kept from the settings; the eutectic search brackets instead
    int RedrawDelay = 0; //!< in units of 55 ms
    long double R = 8.31441L; //!< the gas constant in the job's energy unit (GasConst)
    long double EnergyFactor = 1; //!< the unit of Ф (EnergyFactor)
};

//! The job made from the current units and the settings.
PhaseJob MakeJob(const PhaseComponent& c1, const PhaseComponent& c2, bool quasiRegular, PhaseKind kind, int secantT1,
    int secantT2, int redrawDelay);

//! Where the computed diagram goes; the window delivers these on its own thread.
class PhaseSink {
public:
    virtual ~PhaseSink() = default;
    virtual void AddPoint1(long double x, long double T) = 0; //!< series 1, black
    virtual void AddPoint2(long double x, long double T) = 0; //!< series 2, blue
    virtual void ShowSeries(bool visible) = 0;
    virtual void SetAxisRange(long double lo, long double hi) = 0; //!< [min, max] of the two bounds
    virtual void ClearSeries() = 0;
    //! The diagram stays empty, and why (Windows-1251); the series are shown empty after it.
    virtual void NoDiagram(const std::string& reason) { (void)reason; }
    //! An invariant point: "эвтектика", "минимум" or "максимум" (Windows-1251) at (x, T).
    virtual void Invariant(const std::string& what, long double x, long double T)
    {
        (void)what;
        (void)x;
        (void)T;
    }
};

//! A stop request: a flag, and a wait that a stop ends at once.
class StopSignal {
public:
    void Request();
    bool Requested() const { return stop_.load(std::memory_order_acquire); }
    //! Waits up to `d`; true when the stop was requested (before or during the wait).
    bool WaitFor(std::chrono::milliseconds d);

private:
    std::atomic<bool> stop_ { false };
    std::mutex mutex_;
    std::condition_variable cv_;
};

//! The worker's body: the start delay, then the diagram into hidden series, shown when complete.
void RunPhaseJob(PhaseJob job, PhaseSink& sink, StopSignal& stop);

// ---- the steps, for tests and the command line ----

//! The two compositions of an ideal cigar at T; false when either lies outside 0..1 or the
//! arithmetic fails.
bool IdealSplit(const PhaseJob& job, long double T, long double& xUp, long double& xLow);
void IdealCigar(PhaseJob& job, PhaseSink& sink, const StopSignal& stop);
//! Solves for T and the lower phase's y at the upper phase's composition x; on failure T and y
//! are those of the last good step.
bool QuasiNewton(const PhaseJob& job, long double x, long double& T, long double& y);
void QuasiCigar(PhaseJob& job, PhaseSink& sink, const StopSignal& stop);
//! 1 − K1(T) − K2(T): the sum of the upper-phase compositions over the two pure lower phases
//! falls short of one by this much. Throws MathError when a K overflows.
long double EutecticResidual(const PhaseJob& job, long double T);
//! |1 − K1 − K2| at an accepted eutectic temperature.
inline constexpr long double kEutecticResidualTolerance = 1e-9L;

//! The eutectic: the highest root of the residual below both transitions, no lower than where
//! both lower phases begin, or the reason there is none (Windows-1251).
struct EutecticSearch {
    std::optional<long double> Te;
    std::string Reason;
};
//! The residual is negative at min(T1, T2) (there K of the lower-melting substance is one) and
//! tends to one as T falls, so the search walks down from there to the first change of sign and
//! bisects it; a root is accepted only with the residual within the tolerance.
EutecticSearch FindEutectic(const PhaseJob& job);
//! The root of the residual between a (not negative there) and b (negative), accepted only
//! within the tolerance.
EutecticSearch Bisect(const PhaseJob& job, long double a, long double b);
//! How far from one K of a pure substance may be at its own transition: the fitted polynomials of
//! its two phases need not cross exactly at the stored Tmax.
inline constexpr long double kFitOne = 1e-4L;
//! FindEutectic's temperature alone.
std::optional<long double> EutecticTemperature(const PhaseJob& job);
void Eutectic(PhaseJob& job, PhaseSink& sink);

//! g_j = (Ф_upper − Ф_lower)/R of component j at T, and K_j = e^g_j.
long double G(const PhaseJob& job, const PhaseComponent& c, long double T);
long double K(const PhaseJob& job, const PhaseComponent& c, long double T);

} // namespace termika
