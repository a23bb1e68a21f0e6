#include "equilibrium/equilibrium.h"

#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace termika {

namespace {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

// Tolerances of the check every answer passes: the element balance relative to the total of
// atoms, and chemical potentials (μ/RT) of the phases present and the driving forces of the absent.
constexpr double kBalanceTolerance = 1e-10;
constexpr double kPotentialTolerance = 1e-8;
// Elements below kTraceFloor of the largest are reached from states with their amounts raised to
// it, the floor then lowered step by step.
constexpr double kTraceFloor = 1e-5;

std::string Symbol(int element)
{
    return element >= 1 && element <= kElementCount ? Element(element).Symbol : "#" + std::to_string(element);
}

std::string Number(double v)
{
    return RealToStrG(7, v, '.');
}

// The atoms of each element of `elements` in a substance.
std::vector<double> AtomsOf(const Substance& s, const std::vector<int>& elements)
{
    std::vector<double> a(elements.size(), 0);
    for (std::size_t k = 0; k + 1 < 10; k += 2) {
        if (s.Comp[k] == 0)
            continue;
        const auto at = std::find(elements.begin(), elements.end(), s.Comp[k]);
        if (at != elements.end())
            a[static_cast<std::size_t>(at - elements.begin())] += s.Comp[k + 1];
    }
    return a;
}

bool MadeOnlyOf(const Substance& s, const std::vector<int>& elements)
{
    bool any = false;
    for (std::size_t k = 0; k + 1 < 10; k += 2) {
        if (s.Comp[k] == 0)
            continue;
        if (std::find(elements.begin(), elements.end(), s.Comp[k]) == elements.end())
            return false;
        any = true;
    }
    return any;
}

// μ/RT of one mole of a substance at T and P: G/RT, plus ln P for a gas. R is the one the data
// were fitted with, in the current energy unit as G is.
double ReducedPotential(const Substance& s, double T, double P, bool* inRange)
{
    const int i = s.PolyIndex(T, inRange);
    const double g = s.CalcG(i, T / 10000)
        / static_cast<double>(kDataGasConstant * EnergyFactor * static_cast<long double>(T));
    return s.IsGas() ? g + std::log(P) : g;
}

// The problem in its working form: the elements with atoms, the species, their compositions and
// potentials, the amounts divided by the largest (the answer scales with the amounts, so any finite
// amounts are solved at the scale of one mole; a total of 1e308 + 1e308 never has to be formed).
struct Setup {
    std::vector<int> elements;
    Vec b; // per `scale` mol of atoms
    double scale = 0; // the largest amount [mol of atoms]
    std::vector<const Substance*> species;
    std::vector<bool> gas, extrapolated;
    Mat A; // elements × species
    Vec g; // μ/RT of each species (standard, with ln P for gases)
    std::vector<const Substance*> leftOut;
};

Setup MakeSetup(const EquilibriumProblem& p)
{
    if (!(p.T > 0) || !std::isfinite(p.T))
        throw EquilibriumError(NotAboveZeroText());
    if (!(p.P > 0) || !std::isfinite(p.P))
        throw EquilibriumError(W("Давление должно быть положительным"));
    Setup s;
    std::map<int, double> amounts;
    for (const auto& [element, moles] : p.Elements) {
        if (!std::isfinite(moles) || moles < 0)
            throw EquilibriumError(W("Отрицательное или нечисловое количество элемента ") + Symbol(element));
        amounts[element] += moles;
        if (!std::isfinite(amounts[element]))
            throw EquilibriumError(W("Количество элемента ") + Symbol(element) + W(" не представимо числом"));
    }
    std::vector<int> absent; // elements given with no atoms: their substances cannot form
    for (const auto& [element, moles] : amounts) {
        if (moles > 0) {
            s.elements.push_back(element);
            s.scale = std::max(s.scale, moles);
        } else {
            absent.push_back(element);
        }
    }
    if (s.elements.empty())
        throw EquilibriumError(W("Не задано ни одного элемента с положительным количеством"));
    s.b = Vec(static_cast<Eigen::Index>(s.elements.size()));
    for (std::size_t i = 0; i < s.elements.size(); ++i)
        s.b[static_cast<Eigen::Index>(i)] = amounts[s.elements[i]] / s.scale;

    std::vector<std::vector<double>> columns;
    std::vector<double> potentials;
    std::vector<bool> anyCandidate(s.elements.size(), false); // at any temperature
    std::vector<const Substance*> seen;
    for (const Substance* sub : p.Candidates) {
        if (!MadeOnlyOf(*sub, s.elements))
            continue; // another element, or one given with no atoms
        // A candidate named twice counts once: each copy would add its own mixing entropy.
        if (std::any_of(seen.begin(), seen.end(), [&](const Substance* o) { return o == sub || o->Name == sub->Name; }))
            continue;
        seen.push_back(sub);
        const std::vector<double> atoms = AtomsOf(*sub, s.elements);
        for (std::size_t i = 0; i < atoms.size(); ++i)
            anyCandidate[i] = anyCandidate[i] || atoms[i] > 0;
        bool inRange = true;
        const double g = ReducedPotential(*sub, p.T, p.P, &inRange);
        // A condensed phase is never taken above the top of its polynomials: there its liquid or
        // gas is what exists (water's data end at 600 K), and its extrapolated G can be anything.
        const bool aboveTop = !sub->IsGas() && p.T > sub->MaxT();
        if (!inRange && (!p.Extrapolate || aboveTop)) {
            s.leftOut.push_back(sub);
            continue;
        }
        s.species.push_back(sub);
        s.gas.push_back(sub->IsGas());
        s.extrapolated.push_back(!inRange);
        columns.push_back(atoms);
        potentials.push_back(g);
    }
    const auto E = static_cast<Eigen::Index>(s.elements.size());
    const auto S = static_cast<Eigen::Index>(s.species.size());
    s.A = Mat::Zero(E, S);
    s.g = Vec(S);
    for (Eigen::Index j = 0; j < S; ++j) {
        for (Eigen::Index i = 0; i < E; ++i)
            s.A(i, j) = columns[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
        s.g[j] = potentials[static_cast<std::size_t>(j)];
    }
    for (Eigen::Index i = 0; i < E; ++i)
        if (S == 0 || s.A.row(i).maxCoeff() <= 0)
            throw EquilibriumError(W("Нет вещества-кандидата с элементом ") + Symbol(s.elements[static_cast<std::size_t>(i)])
                + (anyCandidate[static_cast<std::size_t>(i)] ? W(", чьи полиномы охватывают эту температуру") : ""));
    return s;
}

// Non-negative least squares (Lawson and Hanson): min |M z − b| with z ≥ 0.
Vec Nnls(const Mat& M, const Vec& b)
{
    const Eigen::Index n = M.cols();
    Vec z = Vec::Zero(n);
    std::vector<bool> passive(static_cast<std::size_t>(n), false);
    for (int outer = 0; outer < 3 * static_cast<int>(n) + 10; ++outer) {
        const Vec w = M.transpose() * (b - M * z);
        Eigen::Index best = -1;
        double bestW = 1e-14 * (1 + b.norm()) * (1 + M.norm());
        for (Eigen::Index j = 0; j < n; ++j)
            if (!passive[static_cast<std::size_t>(j)] && w[j] > bestW) {
                bestW = w[j];
                best = j;
            }
        if (best < 0)
            break;
        passive[static_cast<std::size_t>(best)] = true;
        for (int inner = 0; inner < 3 * static_cast<int>(n) + 10; ++inner) {
            std::vector<Eigen::Index> P;
            for (Eigen::Index j = 0; j < n; ++j)
                if (passive[static_cast<std::size_t>(j)])
                    P.push_back(j);
            Mat MP(M.rows(), static_cast<Eigen::Index>(P.size()));
            for (std::size_t k = 0; k < P.size(); ++k)
                MP.col(static_cast<Eigen::Index>(k)) = M.col(P[k]);
            const Vec zp = MP.completeOrthogonalDecomposition().solve(b);
            if (zp.minCoeff() > 0) {
                z.setZero();
                for (std::size_t k = 0; k < P.size(); ++k)
                    z[P[k]] = zp[static_cast<Eigen::Index>(k)];
                break;
            }
            double alpha = 1;
            for (std::size_t k = 0; k < P.size(); ++k)
                if (zp[static_cast<Eigen::Index>(k)] <= 0) {
                    const double zk = z[P[k]];
                    alpha = std::min(alpha, zk / (zk - zp[static_cast<Eigen::Index>(k)]));
                }
            for (std::size_t k = 0; k < P.size(); ++k)
                z[P[k]] += alpha * (zp[static_cast<Eigen::Index>(k)] - z[P[k]]);
            for (std::size_t k = 0; k < P.size(); ++k)
                if (z[P[k]] <= 1e-300) {
                    z[P[k]] = 0;
                    passive[static_cast<std::size_t>(P[k])] = false;
                }
        }
    }
    return z;
}

// ---- the dual: element potentials ----

// The gases' log-sum-exp L(λ) = ln Σ exp(a_j·λ − g_j), its gradient and Hessian; X holds the
// gases' compositions as columns, g their potentials.
struct GasSum {
    double L = -std::numeric_limits<double>::infinity();
    Vec grad;
    Mat hess;
};

GasSum Gases(const Mat& X, const Vec& g, const Vec& lambda, bool withHessian)
{
    GasSum r;
    const auto E = lambda.size();
    r.grad = Vec::Zero(E);
    r.hess = Mat::Zero(E, E);
    if (X.cols() == 0)
        return r;
    Vec e = X.transpose() * lambda - g;
    const double top = e.maxCoeff();
    Vec w = (e.array() - top).exp();
    const double sum = w.sum();
    r.L = top + std::log(sum);
    if (!withHessian)
        return r;
    w /= sum;
    r.grad = X * w;
    r.hess = X * w.asDiagonal() * X.transpose() - r.grad * r.grad.transpose();
    return r;
}

struct Barrier {
    Vec lambda;
    double gasMoles = 0;
    Vec condensedMoles; // per species (0 for gases)
    int steps = 0;
};

// The barrier method: minimise −t·b·λ − ln(−L) − Σ ln(g_k − c_k·λ) for rising t.
Barrier SolveBarrier(const Setup& s, double tFinal)
{
    const auto E = s.b.size();
    const auto S = s.g.size();
    std::vector<Eigen::Index> gases, condensed;
    for (Eigen::Index j = 0; j < S; ++j)
        (s.gas[static_cast<std::size_t>(j)] ? gases : condensed).push_back(j);
    Mat X(E, static_cast<Eigen::Index>(gases.size())), C(E, static_cast<Eigen::Index>(condensed.size()));
    Vec gx(X.cols()), gc(C.cols());
    for (std::size_t k = 0; k < gases.size(); ++k) {
        X.col(static_cast<Eigen::Index>(k)) = s.A.col(gases[k]);
        gx[static_cast<Eigen::Index>(k)] = s.g[gases[k]];
    }
    for (std::size_t k = 0; k < condensed.size(); ++k) {
        C.col(static_cast<Eigen::Index>(k)) = s.A.col(condensed[k]);
        gc[static_cast<Eigen::Index>(k)] = s.g[condensed[k]];
    }
    // A point inside: every species has an atom, so λ = −M·(1, …, 1) lowers every a·λ by M or more.
    double M = 1;
    for (Eigen::Index j = 0; j < S; ++j)
        M = std::max(M, -s.g[j] + std::log(static_cast<double>(S)) + 2);
    Vec lambda = Vec::Constant(E, -M);
    // A wide box |λ| < B keeps the barrier bounded where the phases leave a direction of λ free
    // (only condensed phases, CaCO3 alone of CaCO3 and CaO); far inside, it moves λ by ~1/(t·B).
    double B = 2 * M + 100;
    for (Eigen::Index j = 0; j < S; ++j)
        B = std::max(B, 2 * std::fabs(s.g[j]) + 100);
    const auto phi = [&](const Vec& l, double t, GasSum* out) {
        if (!((l.array() + B).minCoeff() > 0) || !((B - l.array()).minCoeff() > 0))
            return std::numeric_limits<double>::infinity();
        const GasSum gs = Gases(X, gx, l, out != nullptr);
        double f = -t * s.b.dot(l) - (l.array() + B).log().sum() - (B - l.array()).log().sum();
        if (X.cols() > 0) {
            if (!(gs.L < 0))
                return std::numeric_limits<double>::infinity();
            f -= std::log(-gs.L);
        }
        if (C.cols() > 0) {
            const Vec slack = gc - C.transpose() * l;
            if (!(slack.minCoeff() > 0))
                return std::numeric_limits<double>::infinity();
            f -= slack.array().log().sum();
        }
        if (out)
            *out = gs;
        return f;
    };
    Barrier r;
    for (double t = 1;; t = std::min(t * 16, tFinal)) {
        for (int it = 0; it < 200; ++it) {
            GasSum gs;
            const double f = phi(lambda, t, &gs);
            Vec grad = -t * s.b - (lambda.array() + B).inverse().matrix() + (B - lambda.array()).inverse().matrix();
            Mat hess = Mat::Zero(E, E);
            hess.diagonal() = ((lambda.array() + B).inverse().square() + (B - lambda.array()).inverse().square()).matrix();
            if (X.cols() > 0) {
                const double nl = -gs.L;
                grad += gs.grad / nl;
                hess += gs.hess / nl + gs.grad * gs.grad.transpose() / (nl * nl);
            }
            if (C.cols() > 0) {
                const Vec inv = (gc - C.transpose() * lambda).cwiseInverse();
                grad += C * inv;
                hess += C * inv.cwiseAbs2().asDiagonal() * C.transpose();
            }
            // A flat direction (no species tells two elements apart) gets a trace of curvature.
            hess.diagonal().array() += 1e-14 * (1 + hess.diagonal().cwiseAbs().maxCoeff());
            const Vec step = -hess.ldlt().solve(grad);
            const double decrement = -grad.dot(step);
            ++r.steps;
            if (!(decrement > 1e-18))
                break;
            double alpha = 1;
            while (alpha > 1e-20) {
                const double fn = phi(lambda + alpha * step, t, nullptr);
                if (fn <= f - 0.25 * alpha * decrement)
                    break;
                alpha *= 0.5;
            }
            if (alpha <= 1e-20)
                break;
            lambda += alpha * step;
            if (decrement < 1e-12)
                break;
        }
        if (t >= tFinal)
            break;
    }
    r.lambda = lambda;
    const GasSum gs = Gases(X, gx, lambda, false);
    r.gasMoles = gases.empty() ? 0 : 1 / (tFinal * -gs.L);
    r.condensedMoles = Vec::Zero(S);
    for (const Eigen::Index k : condensed)
        r.condensedMoles[k] = 1 / (tFinal * (s.g[k] - s.A.col(k).dot(lambda)));
    return r;
}

// ---- the primal: Newton on the equations of the phases present ----

struct State {
    Vec lambda;
    bool gasPresent = false;
    double gasMoles = 0;
    std::vector<bool> present; // condensed species present
    Vec moles; // per species, per mole of atoms
};

// Gas mole fractions at λ; false when one overflows.
bool Fractions(const Setup& s, const Vec& lambda, Vec& x)
{
    x = Vec::Zero(s.g.size());
    for (Eigen::Index j = 0; j < s.g.size(); ++j)
        if (s.gas[static_cast<std::size_t>(j)]) {
            const double e = s.A.col(j).dot(lambda) - s.g[j];
            if (e > 700)
                return false;
            x[j] = std::exp(e);
        }
    return true;
}

// The element balance in the basis of the E most abundant independent species: each of them
// counts only in its own row, so the rows of trace species are not drowned by the large amounts
// (in pure water the rows of H2 and O2 balance 10⁻²⁶ mol against each other, not against 1 mol).
struct Basis {
    Mat T; // elements → basis rows
    Mat nu; // each species' composition in the basis rows
    Vec b;
};

Basis MakeBasis(const Setup& s, const State& st)
{
    const auto E = s.b.size();
    const auto S = s.g.size();
    Vec x;
    Fractions(s, st.lambda, x);
    std::vector<std::pair<double, Eigen::Index>> amounts;
    for (Eigen::Index j = 0; j < S; ++j) {
        const double n = s.gas[static_cast<std::size_t>(j)] ? (st.gasPresent ? st.gasMoles * x[j] : 0)
                                                            : (st.present[static_cast<std::size_t>(j)] ? st.moles[j] : 0);
        amounts.push_back({ n, j });
    }
    std::sort(amounts.begin(), amounts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Eigen::Index> chosen;
    Mat B(E, 0);
    for (const auto& [n, j] : amounts) {
        if (static_cast<Eigen::Index>(chosen.size()) == E)
            break;
        Mat trial(E, B.cols() + 1);
        trial << B, s.A.col(j);
        if (Eigen::FullPivLU<Mat>(trial).rank() == trial.cols()) {
            B = trial;
            chosen.push_back(j);
        }
    }
    Basis basis;
    if (static_cast<Eigen::Index>(chosen.size()) < E) {
        basis.T = Mat::Identity(E, E);
    } else {
        basis.T = B.fullPivLu().inverse();
    }
    basis.nu = basis.T * s.A;
    for (std::size_t k = 0; k < chosen.size() && static_cast<Eigen::Index>(chosen.size()) == E; ++k)
        basis.nu.col(chosen[k]) = Vec::Unit(E, static_cast<Eigen::Index>(k)); // exactly
    basis.b = basis.T * s.b;
    return basis;
}

// The residuals of the balance (in the basis rows), of Σx = 1 (gas present) and of c·λ = g
// (condensed present).
bool Residuals(const Setup& s, const Basis& basis, const State& st, Vec& r, Vec* scale = nullptr)
{
    Vec x;
    if (!Fractions(s, st.lambda, x))
        return false;
    const auto E = s.b.size();
    std::vector<Eigen::Index> cond;
    for (Eigen::Index j = 0; j < s.g.size(); ++j)
        if (st.present[static_cast<std::size_t>(j)])
            cond.push_back(j);
    r = Vec::Zero(E + (st.gasPresent ? 1 : 0) + static_cast<Eigen::Index>(cond.size()));
    // Summed smallest first, the basis's large terms against its right-hand side last.
    if (scale)
        *scale = Vec::Ones(r.size());
    for (Eigen::Index i = 0; i < E; ++i) {
        long double sum = 0, size = 0;
        bool any = false; // a present species in the row, whatever its amount (one just entered has 0)
        if (st.gasPresent)
            for (Eigen::Index j = 0; j < s.g.size(); ++j)
                if (x[j] > 0) {
                    const long double term = static_cast<long double>(basis.nu(i, j)) * st.gasMoles * x[j];
                    sum += term;
                    size += std::fabs(term);
                    any = any || term != 0;
                }
        for (const Eigen::Index k : cond) {
            const long double term = static_cast<long double>(basis.nu(i, k)) * st.moles[k];
            sum += term;
            size += std::fabs(term);
            any = any || basis.nu(i, k) != 0;
        }
        // A row without a present species (a basis species that is absent, no gas) holds only
        // the rounding of its right-hand side: nothing can or need meet it.
        r[i] = !any ? 0 : static_cast<double>(sum - basis.b[i]);
        const long double rowSize = size + std::fabs(basis.b[i]);
        if (scale)
            (*scale)[i] = !any || rowSize == 0 ? 1 : static_cast<double>(rowSize);
    }
    if (st.gasPresent)
        r[E] = x.sum() - 1;
    for (std::size_t k = 0; k < cond.size(); ++k) {
        const Eigen::Index row = E + (st.gasPresent ? 1 : 0) + static_cast<Eigen::Index>(k);
        r[row] = s.A.col(cond[k]).dot(st.lambda) - s.g[cond[k]];
        if (scale)
            (*scale)[row] = 1 + std::fabs(s.g[cond[k]]);
    }
    return r.allFinite();
}

// Newton's method on the residuals from `st`; true when they vanish.
bool Polish(const Setup& s, State& st, int& steps)
{
    const auto E = s.b.size();
    std::vector<Eigen::Index> cond;
    for (Eigen::Index j = 0; j < s.g.size(); ++j)
        if (st.present[static_cast<std::size_t>(j)])
            cond.push_back(j);
    const Eigen::Index G = st.gasPresent ? 1 : 0;
    const Eigen::Index n = E + G + static_cast<Eigen::Index>(cond.size());
    Basis basis = MakeBasis(s, st);
    Vec r, scale;
    if (!Residuals(s, basis, st, r, &scale))
        return false;
    // Done when every row vanishes against the size of its own terms: a row of trace species
    // counts at their scale, not at that of the total.
    // (A species that must vanish altogether, as H2 from H2O with only H2O and H2 to choose from,
    // has no finite potential: 10⁻³⁰ of the total is nothing.)
    // Past that floor a few more steps are taken while they help: a trace row of 1e-26 mol
    // converges to its own digits, not to 1e-4 of them.
    const auto done = [&] { return (r.cwiseAbs().array() <= (1e-13 * scale.array()).max(1e-30)).all(); };
    const auto exact = [&] { return (r.cwiseAbs().array() <= 1e-13 * scale.array()).all(); };
    int beyondFloor = 0;
    for (int it = 0; it < 200; ++it) {
        if (exact() || (done() && ++beyondFloor > 8))
            return true;
        ++steps;
        Vec x;
        Fractions(s, st.lambda, x);
        Mat J = Mat::Zero(n, n);
        if (st.gasPresent) {
            Vec nux = Vec::Zero(E), ax = Vec::Zero(E);
            for (Eigen::Index j = 0; j < s.g.size(); ++j)
                if (x[j] > 0) {
                    J.topLeftCorner(E, E) += st.gasMoles * x[j] * basis.nu.col(j) * s.A.col(j).transpose();
                    nux += x[j] * basis.nu.col(j);
                    ax += x[j] * s.A.col(j);
                }
            J.block(0, E, E, 1) = nux;
            J.block(E, 0, 1, E) = ax.transpose();
        }
        for (std::size_t k = 0; k < cond.size(); ++k) {
            const Eigen::Index col = E + G + static_cast<Eigen::Index>(k);
            J.block(0, col, E, 1) = basis.nu.col(cond[k]);
            J.block(col, 0, 1, E) = s.A.col(cond[k]).transpose();
        }
        // Each row divided by its own size: a row of trace species has entries of 10⁻²⁰ and would
        // otherwise read as rank lost.
        const Vec inv = scale.cwiseInverse();
        Mat scaled = inv.asDiagonal() * J;
        // Columns equilibrated too: the gas amount of a gas of traces (10⁻²⁵ mol) has a column of
        // 10²⁵ beside the potentials' ones.
        Vec columns(n);
        for (Eigen::Index k = 0; k < n; ++k) {
            const double size = scaled.col(k).cwiseAbs().maxCoeff();
            columns[k] = size > 0 && std::isfinite(size) ? 1 / size : 1;
        }
        scaled = scaled * columns.asDiagonal();
        const Vec step
            = -(columns.asDiagonal() * scaled.completeOrthogonalDecomposition().solve(inv.asDiagonal() * r)).eval();
        if (!step.allFinite())
            return false;
        const double before = r.cwiseQuotient(scale).squaredNorm();
        double alpha = 1;
        State trial = st;
        for (;;) {
            trial.lambda = st.lambda + alpha * step.head(E);
            if (st.gasPresent)
                trial.gasMoles = st.gasMoles + alpha * step[E];
            for (std::size_t k = 0; k < cond.size(); ++k)
                trial.moles[cond[k]] = st.moles[cond[k]] + alpha * step[E + G + static_cast<Eigen::Index>(k)];
            Vec rt;
            // Each row scaled by its own size, so that trace rows weigh in the merit too.
            if (Residuals(s, basis, trial, rt) && rt.cwiseQuotient(scale).squaredNorm() < before) {
                r = rt;
                break;
            }
            alpha *= 0.5;
            if (alpha < 1e-10)
                return done(); // no step lowers the residuals any more
        }
        st = trial;
        // The basis follows the amounts while they change order.
        if (it < 20)
            basis = MakeBasis(s, st);
        if (!Residuals(s, basis, st, r, &scale))
            return false;
    }
    return done();
}

// The phase-set loop: Newton on the phases present, then a phase whose amount went negative
// leaves and an absent one that would lower the Gibbs energy enters, until neither happens.
bool SolvePhases(const Setup& s, State& st, int& steps)
{
    // A phase that enters at (almost) the potential of those present can make the equations
    // inconsistent by its hair of driving force (water at its boiling point): it is then kept
    // out, and the check decides whether its driving force is within the tolerance.
    std::vector<bool> blocked(static_cast<std::size_t>(s.g.size()), false);
    bool gasBlocked = false;
    std::optional<State> beforeEntry;
    Eigen::Index entered = -1; // −1: the gas
    bool swapped = false; // the entered phase tried in place of the gas
    for (int round = 0; round < 4 * static_cast<int>(s.g.size()) + 20; ++round) {
        const State unpolished = st;
        if (!Polish(s, st, steps)) {
            st = unpolished; // where Newton wandered off to says nothing
            if (!beforeEntry) {
                // Phases at one potential from the start: the smallest steps out.
                Eigen::Index smallest = -1;
                double least = st.gasPresent ? st.gasMoles : std::numeric_limits<double>::infinity();
                for (Eigen::Index j = 0; j < s.g.size(); ++j)
                    if (st.present[static_cast<std::size_t>(j)] && st.moles[j] < least) {
                        least = st.moles[j];
                        smallest = j;
                    }
                if (smallest >= 0) {
                    st.present[static_cast<std::size_t>(smallest)] = false;
                    st.moles[smallest] = 0;
                    blocked[static_cast<std::size_t>(smallest)] = true;
                } else if (st.gasPresent) {
                    st.gasPresent = false;
                    st.gasMoles = 0;
                    gasBlocked = true;
                } else {
                    return false;
                }
                continue;
            }
            if (entered >= 0 && beforeEntry->gasPresent && !swapped) {
                // A condensed phase that cannot join the gas may replace it (a trace gas of
                // calcium vapour above its liquid's pressure gives way to the liquid).
                st = *beforeEntry;
                st.gasPresent = false;
                st.gasMoles = 0;
                st.present[static_cast<std::size_t>(entered)] = true;
                st.moles[entered] = 0;
                swapped = true;
                continue;
            }
            st = *beforeEntry;
            beforeEntry.reset();
            if (entered < 0)
                gasBlocked = true;
            else
                blocked[static_cast<std::size_t>(entered)] = true;
            continue;
        }
        if (beforeEntry) { // an entry that held: what was kept out may try again later
            std::fill(blocked.begin(), blocked.end(), false);
            gasBlocked = false;
        }
        beforeEntry.reset();
        swapped = false;
        // The most negative amount leaves.
        Eigen::Index worst = -1;
        double worstMoles = 0;
        for (Eigen::Index j = 0; j < s.g.size(); ++j)
            if (st.present[static_cast<std::size_t>(j)] && st.moles[j] < worstMoles) {
                worstMoles = st.moles[j];
                worst = j;
            }
        if (st.gasPresent && st.gasMoles < worstMoles) {
            st.gasPresent = false;
            st.gasMoles = 0;
            std::fill(blocked.begin(), blocked.end(), false);
            continue;
        }
        if (worst >= 0) {
            st.present[static_cast<std::size_t>(worst)] = false;
            st.moles[worst] = 0;
            std::fill(blocked.begin(), blocked.end(), false);
            gasBlocked = false;
            continue;
        }
        // The absent phase with the largest driving force enters.
        double most = kPotentialTolerance / 10;
        Eigen::Index enter = -1;
        for (Eigen::Index j = 0; j < s.g.size(); ++j)
            if (!s.gas[static_cast<std::size_t>(j)] && !st.present[static_cast<std::size_t>(j)]
                && !blocked[static_cast<std::size_t>(j)]) {
                const double force = s.A.col(j).dot(st.lambda) - s.g[j];
                if (force > most) {
                    most = force;
                    enter = j;
                }
            }
        bool gasEnters = false;
        if (!st.gasPresent && !gasBlocked) {
            Vec x;
            if (!Fractions(s, st.lambda, x))
                return false;
            const bool anyGas = std::find(s.gas.begin(), s.gas.end(), true) != s.gas.end();
            gasEnters = anyGas && std::log(x.sum()) > most;
        }
        if (gasEnters) {
            beforeEntry = st;
            entered = -1;
            st.gasPresent = true;
            st.gasMoles = 1e-6;
            continue;
        }
        if (enter >= 0) {
            beforeEntry = st;
            entered = enter;
            st.present[static_cast<std::size_t>(enter)] = true;
            st.moles[enter] = 0;
            continue;
        }
        return true;
    }
    return false;
}

// Each element's amount in the state, per mole of atoms.
Vec ElementsFound(const Setup& s, const State& st)
{
    Vec x;
    Fractions(s, st.lambda, x);
    Vec found = Vec::Zero(s.b.size());
    for (Eigen::Index j = 0; j < s.g.size(); ++j) {
        const double n = s.gas[static_cast<std::size_t>(j)]
            ? (st.gasPresent ? st.gasMoles * x[j] : 0)
            : (st.present[static_cast<std::size_t>(j)] ? st.moles[j] : 0);
        found += n * s.A.col(j);
    }
    return found;
}

// The phase-set loop, then for an element lost in the traces (its gases rounded to nothing while
// its potential was set by the barrier's 1/t amounts) a new potential that puts its amount into
// its most stable gas, and the loop again.
bool SolveWithTraces(const Setup& s, State& st, int& steps)
{
    for (int round = 0; round <= static_cast<int>(s.b.size()); ++round) {
        if (!SolvePhases(s, st, steps))
            return false;
        const Vec found = ElementsFound(s, st);
        bool reseeded = false;
        const bool anyGas = std::find(s.gas.begin(), s.gas.end(), true) != s.gas.end();
        double lost = 0;
        for (Eigen::Index i = 0; i < s.b.size(); ++i)
            if (std::fabs(found[i] - s.b[i]) > 1e-11 * s.b[i])
                lost += s.b[i];
        if (lost > 0 && !st.gasPresent && anyGas) {
            // A gas of the traces alone, its size their amount.
            st.gasPresent = true;
            st.gasMoles = lost;
        }
        for (Eigen::Index i = 0; i < s.b.size(); ++i) {
            if (std::fabs(found[i] - s.b[i]) <= 1e-11 * s.b[i] || !st.gasPresent)
                continue;
            // Each gas alone would hold the amount at its own potential; together they hold it
            // at a little below the lowest of these.
            double best = std::numeric_limits<double>::infinity();
            for (Eigen::Index j = 0; j < s.g.size(); ++j) {
                const double a = s.A(i, j);
                if (!s.gas[static_cast<std::size_t>(j)] || a <= 0)
                    continue;
                const double others = s.A.col(j).dot(st.lambda) - a * st.lambda[i];
                best = std::min(best, (std::log(s.b[i] / (a * st.gasMoles)) + s.g[j] - others) / a);
            }
            if (std::isfinite(best)) {
                st.lambda[i] = best;
                reseeded = true;
            }
        }
        if (!reseeded)
            return true; // what is left the check judges
    }
    return true;
}

State FromBarrier(const Setup& s, const Barrier& b)
{
    State st;
    st.lambda = b.lambda;
    st.moles = Vec::Zero(s.g.size());
    st.present.assign(static_cast<std::size_t>(s.g.size()), false);
    const bool anyGas = std::find(s.gas.begin(), s.gas.end(), true) != s.gas.end();
    st.gasPresent = anyGas && b.gasMoles > 1e-7;
    st.gasMoles = st.gasPresent ? b.gasMoles : 0;
    for (Eigen::Index j = 0; j < s.g.size(); ++j)
        if (!s.gas[static_cast<std::size_t>(j)] && b.condensedMoles[j] > 1e-7) {
            st.present[static_cast<std::size_t>(j)] = true;
            st.moles[j] = b.condensedMoles[j];
        }
    return st;
}

EquilibriumResult MakeResult(const EquilibriumProblem& p, const Setup& s, const State& st)
{
    EquilibriumResult r;
    r.T = p.T;
    r.P = p.P;
    r.LeftOut = s.leftOut;
    Vec x;
    Fractions(s, st.lambda, x);
    r.GasMoles = st.gasPresent ? st.gasMoles * s.scale : 0;
    for (Eigen::Index j = 0; j < s.g.size(); ++j) {
        EquilibriumSpecies sp;
        sp.Subject = s.species[static_cast<std::size_t>(j)];
        sp.Gas = s.gas[static_cast<std::size_t>(j)];
        sp.Extrapolated = s.extrapolated[static_cast<std::size_t>(j)];
        if (sp.Gas) {
            sp.GasFraction = st.gasPresent ? x[j] : 0;
            sp.Moles = st.gasPresent ? st.gasMoles * x[j] * s.scale : 0;
        } else {
            sp.Moles = st.present[static_cast<std::size_t>(j)] ? std::max(0.0, st.moles[j]) * s.scale : 0;
        }
        r.Species.push_back(sp);
    }
    for (std::size_t i = 0; i < s.elements.size(); ++i)
        r.Potentials.push_back({ s.elements[i], st.lambda[static_cast<Eigen::Index>(i)] });
    return r;
}

} // namespace

bool EquilibriumResult::Extrapolated() const
{
    return std::any_of(Species.begin(), Species.end(), [](const EquilibriumSpecies& s) { return s.Extrapolated; });
}

double EquilibriumResult::TotalMoles() const
{
    double n = 0;
    for (const EquilibriumSpecies& s : Species)
        n += s.Moles;
    return n;
}

double EquilibriumResult::Enthalpy() const
{
    long double h = 0;
    for (const EquilibriumSpecies& s : Species)
        if (s.Moles > 0)
            h += s.Moles * static_cast<long double>(s.Subject->CalcH(s.Subject->PolyIndex(T), T / 10000));
    return static_cast<double>(h);
}

ElementAmounts AmountsOfMixture(const std::vector<std::pair<const Substance*, double>>& mixture)
{
    std::map<int, double> amounts;
    for (const auto& [s, moles] : mixture) {
        if (!std::isfinite(moles) || moles < 0)
            throw EquilibriumError(W("Отрицательное или нечисловое количество вещества ") + s->Name);
        for (std::size_t k = 0; k + 1 < 10; k += 2)
            if (s->Comp[k] != 0)
                amounts[s->Comp[k]] += moles * s->Comp[k + 1];
    }
    return { amounts.begin(), amounts.end() };
}

std::vector<const Substance*> CandidatesOf(const SubstanceList& list, const ElementAmounts& elements)
{
    std::vector<int> symbols;
    for (const auto& [element, moles] : elements)
        symbols.push_back(element);
    std::vector<const Substance*> out;
    for (std::size_t k = 0; k < list.Count(); ++k)
        if (MadeOnlyOf(list.At(k), symbols))
            out.push_back(&list.At(k));
    return out;
}

std::string CheckEquilibrium(const EquilibriumProblem& p, const EquilibriumResult& r)
{
    std::map<int, double> lambda(r.Potentials.begin(), r.Potentials.end());
    // Amounts compared divided by the largest given, so that no sum overflows.
    std::map<int, double> given, found;
    double scale = 0;
    for (const auto& [element, moles] : p.Elements)
        scale = std::max(scale, moles);
    if (!(scale > 0) || !std::isfinite(scale))
        return W("Не задано ни одного элемента с положительным количеством");
    for (const auto& [element, moles] : p.Elements)
        given[element] += moles / scale;
    if (!std::isfinite(r.GasMoles) || !(r.GasMoles >= 0))
        return W("Количество газа не представимо числом");
    long double gasSum = 0;
    for (const EquilibriumSpecies& sp : r.Species) {
        if (!(sp.Moles >= 0) || !std::isfinite(sp.Moles))
            return W("Отрицательное количество ") + sp.Subject->Name;
        double potential = 0; // a·λ
        for (std::size_t k = 0; k + 1 < 10; k += 2) {
            const int e = sp.Subject->Comp[k];
            if (e == 0)
                continue;
            found[e] += sp.Moles / scale * sp.Subject->Comp[k + 1];
            potential += lambda[e] * sp.Subject->Comp[k + 1];
        }
        bool inRange = true;
        const double g = ReducedPotential(*sp.Subject, r.T, r.P, &inRange);
        if (sp.Gas) {
            gasSum += std::exp(static_cast<long double>(potential - g));
            // (Below 10⁻²⁸⁰ a double loses digits: such traces are only required to be tiny.)
            if (sp.Moles > 1e-280 * r.GasMoles && sp.Moles > 1e-300
                && std::fabs(std::log(sp.Moles / r.GasMoles) - (potential - g)) > kPotentialTolerance * 1e3)
                return W("Газ ") + sp.Subject->Name + W(" не при химическом потенциале элементов");
        } else if (sp.Moles > 0 && std::fabs(potential - g) > kPotentialTolerance) {
            return W("Конденсированная фаза ") + sp.Subject->Name + W(" не при химическом потенциале элементов (")
                + Number(potential - g) + ")";
        } else if (sp.Moles == 0 && potential - g > kPotentialTolerance) {
            return W("Отсутствующая фаза ") + sp.Subject->Name + W(" понизила бы энергию Гиббса (")
                + Number(potential - g) + ")";
        }
    }
    if (r.GasMoles == 0 && gasSum > 1 + kPotentialTolerance)
        return W("Газовая фаза понизила бы энергию Гиббса");
    if (r.GasMoles > 0 && std::fabs(static_cast<double>(gasSum) - 1) > kPotentialTolerance)
        return W("Сумма мольных долей газа не равна 1");
    // Each element against its own amount: a trace element lost would pass against the total.
    for (const auto& [element, moles] : given) {
        const double residual = std::fabs(found[element] - moles);
        if (!(residual <= kBalanceTolerance * moles))
            return W("Баланс элемента ") + Symbol(element) + W(" не сходится: ")
                + Number(moles > 0 ? residual / moles : residual);
    }
    return {};
}

EquilibriumResult EquilibriumSolver::Solve(const EquilibriumProblem& problem)
{
    BarrierSteps = NewtonSteps = 0;
    WarmStarted = false;
    const Setup s = MakeSetup(problem);
    // Each way to an answer in turn until one passes the check: from the previous answer, then
    // from the barrier's point, then from a point further along the barrier's path.
    std::optional<State> solved;
    std::optional<EquilibriumResult> passed;
    std::string fault;
    const auto attempt = [&](State st) {
        if (!SolveWithTraces(s, st, NewtonSteps))
            return false;
        EquilibriumResult r = MakeResult(problem, s, st);
        fault = CheckEquilibrium(problem, r);
        if (!fault.empty())
            return false;
        solved = st;
        passed = std::move(r);
        return true;
    };
    if (warm_ && warm_->elements == s.elements && warm_->species == s.species) {
        State st;
        st.lambda = Eigen::Map<const Vec>(warm_->lambda.data(), static_cast<Eigen::Index>(warm_->lambda.size()));
        st.gasPresent = warm_->gasMoles > 0;
        st.gasMoles = warm_->gasMoles;
        st.moles = Eigen::Map<const Vec>(warm_->condensedMoles.data(), static_cast<Eigen::Index>(warm_->condensedMoles.size()));
        st.present.resize(s.species.size());
        for (std::size_t j = 0; j < s.species.size(); ++j)
            st.present[j] = st.moles[static_cast<Eigen::Index>(j)] > 0;
        WarmStarted = attempt(st);
    }
    if (!solved) {
        // The composition must be made up of the candidates at all.
        const Vec z = Nnls(s.A, s.b);
        if ((s.A * z - s.b).cwiseAbs().maxCoeff() > 1e-9)
            throw EquilibriumError(W("Состав нельзя составить из веществ-кандидатов"));
        // The barrier resolves phases down to about 1e-7 of the atoms. Elements far below that
        // are approached from above: the state with each amount raised to a floor is solved
        // from the barrier, then the floor is lowered step by step, each state from the last
        // answer (a trace phase follows its element down), to the amounts given.
        // (In smaller steps when the larger ones fail, then with the gas offered at each step:
        // where a trace phase runs out of an element, what it held goes into the gas.)
        const bool anyGas = std::find(s.gas.begin(), s.gas.end(), true) != s.gas.end();
        for (const auto& [stepDown, offerGas] : { std::pair { 1e-2, false }, { 1e-1, false }, { 1e-1, true } }) {
            if (solved || !(s.b.minCoeff() < kTraceFloor))
                break;
            Setup raised = s;
            double floor = kTraceFloor;
            raised.b = s.b.cwiseMax(floor);
            const Barrier b = SolveBarrier(raised, 1e8);
            BarrierSteps += b.steps;
            State st = FromBarrier(raised, b);
            bool followed = SolveWithTraces(raised, st, NewtonSteps);
            while (followed && floor > s.b.minCoeff()) {
                floor *= stepDown;
                raised.b = s.b.cwiseMax(floor);
                if (offerGas && anyGas && !st.gasPresent) {
                    st.gasPresent = true;
                    st.gasMoles = floor;
                }
                followed = SolveWithTraces(raised, st, NewtonSteps);
            }
            if (followed)
                attempt(st);
        }
        for (const double tFinal : { 1e8, 1e11 }) {
            if (solved)
                break;
            const Barrier b = SolveBarrier(s, tFinal);
            BarrierSteps += b.steps;
            if (attempt(FromBarrier(s, b)))
                break;
        }
    }
    if (!solved) {
        warm_.reset();
        throw EquilibriumError(
            fault.empty() ? W("Равновесие не найдено: метод не сошёлся") : W("Ответ не прошёл проверку: ") + fault);
    }
    EquilibriumResult result = std::move(*passed);
    // The balance residual, reported: the largest of each element's relative to its own amount.
    std::map<int, double> found;
    for (const EquilibriumSpecies& sp : result.Species)
        for (std::size_t k = 0; k + 1 < 10; k += 2)
            if (sp.Subject->Comp[k] != 0)
                found[sp.Subject->Comp[k]] += sp.Moles / s.scale * sp.Subject->Comp[k + 1];
    for (std::size_t i = 0; i < s.elements.size(); ++i) {
        const double b = s.b[static_cast<Eigen::Index>(i)];
        result.Residual = std::max(result.Residual, std::fabs(found[s.elements[i]] - b) / b);
    }
    Warm w;
    w.elements = s.elements;
    w.species = s.species;
    w.lambda.assign(solved->lambda.data(), solved->lambda.data() + solved->lambda.size());
    w.gasMoles = solved->gasPresent ? solved->gasMoles : 0;
    w.condensedMoles.assign(static_cast<std::size_t>(s.g.size()), 0);
    for (std::size_t j = 0; j < s.species.size(); ++j)
        if (solved->present[j])
            w.condensedMoles[j] = std::max(solved->moles[static_cast<Eigen::Index>(j)], 1e-300);
    warm_ = w;
    return result;
}

AdiabaticResult AdiabaticTemperature(const std::vector<std::pair<const Substance*, double>>& mixture, double T0,
    double P, const std::vector<const Substance*>& candidates, bool extrapolate)
{
    long double h0 = 0;
    bool reactantsExtrapolated = false;
    for (const auto& [s, moles] : mixture) {
        bool inRange = true;
        const int i = s->PolyIndex(T0, &inRange);
        if (!inRange && !extrapolate)
            throw EquilibriumError(W("Полиномы ") + s->Name + W(" не охватывают начальную температуру"));
        reactantsExtrapolated = reactantsExtrapolated || !inRange;
        h0 += moles * static_cast<long double>(s->CalcH(i, T0 / 10000));
    }
    EquilibriumProblem p;
    p.P = P;
    p.Elements = AmountsOfMixture(mixture);
    p.Candidates = candidates;
    p.Extrapolate = extrapolate;
    double lo = std::numeric_limits<double>::infinity(), hi = 0;
    for (const Substance* s : candidates) {
        lo = std::min(lo, s->MinT());
        hi = std::max(hi, s->MaxT());
    }
    EquilibriumSolver solver;
    const auto excess = [&](double T) {
        p.T = T;
        const EquilibriumResult r = solver.Solve(p);
        return std::pair { static_cast<long double>(r.Enthalpy()) - h0, r };
    };
    // The products' enthalpy rises with T: bracket from T0 outwards, then bisect.
    auto [f0, r0] = excess(T0);
    if (f0 == 0) {
        AdiabaticResult out { T0, r0 };
        out.Extrapolated = reactantsExtrapolated || r0.Extrapolated();
        return out;
    }
    double a = T0, b = T0;
    long double fa = f0, fb = f0;
    const double limit = f0 < 0 ? hi : lo;
    for (double stepT = 100;; stepT *= 2) {
        b = f0 < 0 ? std::min(limit, a + stepT) : std::max(limit, a - stepT);
        fb = excess(b).first;
        if ((fb < 0) != (f0 < 0) || fb == 0)
            break;
        if (b == limit)
            throw EquilibriumError(
                W("Адиабатическая температура вне интервала ") + Number(lo) + W("…") + Number(hi) + " K");
        a = b;
        fa = fb;
    }
    for (int it = 0; it < 200 && std::fabs(b - a) > 1e-12 * std::max(1.0, std::fabs(a)); ++it) {
        const double m = 0.5 * (a + b);
        const long double fm = excess(m).first;
        if (fm == 0) {
            a = b = m;
            break;
        }
        if ((fm < 0) == (fa < 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    const double Tm = 0.5 * (a + b);
    auto [fm, rm] = excess(Tm);
    // Where ΔH jumps (a phase appears, or a substance changes phase) the enthalpy is met only part
    // way through the change at Tm: said, with the state on one side.
    AdiabaticResult out { Tm, rm };
    out.PartialTransition = std::fabs(static_cast<double>(fm)) > 1e-6 * std::fabs(static_cast<double>(h0)) + 1e-3;
    out.Extrapolated = reactantsExtrapolated || rm.Extrapolated();
    return out;
}

} // namespace termika
