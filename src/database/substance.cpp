/*
 * Loads substances from a database and derives values from them. LoadCommon reads the index record
 * at a byte offset, then its header and polynomials through a DatabaseReader. It checks the
 * element numbers and fills composition, name, mass and header names. CondSubstance and
 * GasSubstance then take their own state values from the header. FoundSubstances is the list the
 * search fills by default. ComputeStandardValues evaluates S, H, Cp and G at kStandardT, each as
 * an optional so one failure keeps the others, and FormatStandardValues turns them into text.
 */
#include "database/substance.h"

#include "database/formula.h"

#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cmath>
#include <stdexcept>

namespace termika {

SubstanceList FoundSubstances;

namespace {

    using Ext = long double;

    std::string PolyIndexMessage() { return W("Указанная температура лежит вне области определения полиномов"); }

} // namespace

namespace detail {
    // A NaN is reported as invalid, and any other non-finite value (an infinity) as overflow.
    void ThrowNonFinite(double value) { throw MathError(std::isnan(value) ? kFloatInvalid : kFloatOverflow); }
    // w of zero means a division by zero; any other w means an invalid operation.
    void ThrowNoValueAt(double w) { throw MathError(w == 0 ? kFloatDivByZero : kFloatInvalid); }
    void ThrowPolyNumber(int i)
    {
        throw std::out_of_range("polynomial number " + std::to_string(i) + " outside 1..9");
    }
    void ThrowNoPolynomials() { throw MathError(PolyIndexMessage()); }
} // namespace detail

std::string FunctionName(int kind)
{
    switch (kind) {
    case kFuncCp:
        return "Cp";
    case kFuncS:
        return "S";
    case kFuncH:
        return "H";
    case kFuncG:
        return "G";
    case kFuncPhi:
        return W("Ф");
    default:
        return {};
    }
}

SubstanceFunction Substance::FunctionOf(int kind) const
{
    switch (kind) {
    case kFuncCp:
        return { this, &Substance::CalcCp };
    case kFuncS:
        return { this, &Substance::CalcS };
    case kFuncH:
        return { this, &Substance::CalcH };
    case kFuncG:
        return { this, &Substance::CalcG };
    case kFuncPhi:
        return { this, &Substance::CalcPhi };
    default:
        // Unlike FunctionName, an unknown kind here throws.
        throw std::out_of_range("function kind outside 1..5");
    }
}

double Substance::MinT() const
{
    if (PolyCount <= 0)
        throw Error(W("У вещества ") + Name + W(" нет полиномов, а значит и интервала температур"));
    return Polys[0].Tmin;
}

double Substance::MaxT() const
{
    if (PolyCount <= 0)
        throw Error(W("У вещества ") + Name + W(" нет полиномов, а значит и интервала температур"));
    // Poly takes 1-based numbers; the last one used is capped at kMaxPolys.
    return Poly(std::min(PolyCount, kMaxPolys)).Tmax;
}

void Substance::Load(DatabaseReader& reader, int32_t position)
{
    LoadCommon(reader, position);
}

void Substance::Load(const DatabaseSet& set, int32_t position)
{
    // The reader opens database DbIndex, so DbIndex must be set before this call.
    DatabaseReader reader(set, DbIndex);
    Load(reader, position);
}

HeaderRec Substance::LoadCommon(DatabaseReader& reader, int32_t position)
{
    IndexPos = position;
    // IndexPos and Polys change before the element check, whereas PolyCount, Comp and the names
    // change only after it.
    const IndexRec index = reader.ReadIndex(position);
    const HeaderRec header = reader.ReadHeader(index.HeaderNo);
    const int count = index.PolyCount();
    reader.ReadPolys(index.FirstPoly(), count, Polys);

    // Validate the composition before using it: element numbers index the element table.
    for (int k = 0; k < 5 && index.Comp[static_cast<std::size_t>(2 * k)] != 0; ++k) {
        const int element = index.Comp[static_cast<std::size_t>(2 * k)];
        if (element > kElementCount)
            throw Error(W("Файл ") + PathForMessage(reader.Set().IndexPath(reader.Database()).string())
                + W(" повреждён: номер элемента ") + std::to_string(element) + W(" в записи по смещению ")
                + std::to_string(position));
    }
    PolyCount = count;
    Comp = index.Comp;
    Name = SubstanceNameOf(index.Formula.Str(), DbIndex);
    Mass = CompositionMass(index.Comp);
    // The header names are converted by DosToWin and cut to 45 characters.
    RusName = DosToWin(header.RusName.Str()).substr(0, 45);
    EngName = DosToWin(header.EngName.Str()).substr(0, 45);
    return header;
}

void CondSubstance::Load(DatabaseReader& reader, int32_t position)
{
    const HeaderRec header = LoadCommon(reader, position);
    // A StateValue1 of 0.001 or less gives Density 0, never a division by a zero or tiny value;
    // StateValues turns Mass/Density back into that value.
    Density = header.StateValue1 > 0.001f ? Mass / header.StateValue1 : 0.0f;
    // Only substances of databases other than 0 get phase numbers on loading.
    if (DbIndex != 0)
        NumberPhases();
}

std::pair<float, float> CondSubstance::StateValues() const
{
    return { Density > 0 ? Mass / Density : 0.0f, 0.0f };
}

void CondSubstance::NumberPhases()
{
    if (PolyCount < 1)
        return;
    // The last polynomial gets phase 9, which PhaseName shows as "L".
    Poly(PolyCount).Phase = 9;
    int p = 1;
    for (int j = 1; j <= PolyCount - 1; ++j) {
        Poly(j).Phase = static_cast<uint8_t>(p); // p ≤ j ≤ 8
        // H of polynomials j and j+1 is evaluated at polynomial j's Tmax, as w = T/10000 in the
        // same form ComputeStandardValues uses.
        const double w = static_cast<double>(Poly(j).Tmax) / 10000;
        const Ext h1 = CalcH(j, w);
        const Ext h2 = CalcH(j + 1, w);
        // A rise of H by more than 0.1 % of the magnitude of its mean starts a new phase; with a
        // zero mean every rise does. (Dividing by the signed mean would miss every melting of a
        // compound with negative enthalpy and fail outright on a zero mean.)
        const Ext sum = std::fabs(h1 + h2);
        // For example, h1 = -1000 and h2 = -990 give a sum of 1990; 20/1990 ≈ 0.01 exceeds 0.001,
        // so p increases.
        const bool rise = sum == 0 ? h2 > h1 : 2 * (h2 - h1) / sum > Ext(0.001L);
        if (rise)
            ++p;
    }
}

void GasSubstance::Load(DatabaseReader& reader, int32_t position)
{
    const HeaderRec header = LoadCommon(reader, position);
    Diameter = header.StateValue1;
    CharTemp = header.StateValue2;
    // Gas polynomials all have phase 0.
    for (int i = 1; i <= PolyCount; ++i)
        Poly(i).Phase = 0;
}

Substance& SubstanceList::Add(std::unique_ptr<Substance> s)
{
    items_.push_back(std::move(s));
    return *items_.back();
}

Substance* SubstanceList::FindByName(const std::string& name) const
{
    for (const auto& s : items_)
        if (s->Name == name)
            return s.get();
    return nullptr;
}

void SubstanceList::ClearSubstances()
{
    // Items are destroyed from the back.
    while (!items_.empty())
        items_.pop_back();
}

StandardValues ComputeStandardValues(const Substance& s, int poly)
{
    StandardValues v;
    // A poly of 0 or less picks the polynomial that PolyIndex gives for kStandardT.
    v.Poly = poly > 0 ? poly : s.PolyIndex(kStandardT);
    const Ext T0 = kStandardT;
    const double w0 = static_cast<double>(T0 / 10000);
    // An Error makes only that value empty; any other exception propagates.
    const auto guarded = [](auto&& compute) -> std::optional<double> {
        try {
            return compute();
        } catch (const Error&) {
            return std::nullopt;
        }
    };
    v.S = guarded([&] { return s.CalcS(v.Poly, w0); });
    v.H = guarded([&] { return s.CalcH(v.Poly, w0); });
    v.Cp = guarded([&] { return s.CalcCp(v.Poly, w0); });
    try {
        // G = H − T0·S and GRT = −G/(R·T0) are computed in long double. Both are set only when
        // both are finite, and a throw leaves both empty.
        const Ext G = static_cast<Ext>(s.CalcH(v.Poly, w0)) - T0 * s.CalcS(v.Poly, w0);
        const Ext grt = -G / (GasConst * T0);
        if (std::isfinite(static_cast<double>(G)) && std::isfinite(static_cast<double>(grt))) {
            v.G = static_cast<double>(G);
            v.GRT = static_cast<double>(grt);
        }
    } catch (const Error&) {
    }
    return v;
}

StandardTexts FormatStandardValues(const StandardValues& v, char separator)
{
    const auto g4 = [separator](const std::optional<double>& x) {
        return x ? RealToStrG(4, *x, separator) : std::string();
    };
    StandardTexts t;
    t.S = g4(v.S);
    if (v.H)
        t.H = std::fabs(*v.H) < 0.001 ? "0" : RealToStrG(4, static_cast<Ext>(*v.H) * Ext(0.001L), separator);
    t.Cp = g4(v.Cp);
    t.G = g4(v.G);
    t.GRT = g4(v.GRT);
    return t;
}

std::string PhaseName(int phase)
{
    static constexpr const char* kNames[] = { "", "A", "B", "C", "D", "E", "F", "G", "H", "L" };
    // Phase 0 gives an empty name, 1..8 give "A".."H" and 9 gives "L"; any other number is shown
    // as itself.
    return phase >= 0 && phase <= 9 ? kNames[phase] : std::to_string(phase);
}

} // namespace termika
