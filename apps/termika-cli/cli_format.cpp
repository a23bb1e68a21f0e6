/*
 * Turns search results and one substance's record into the text that the search and info commands
 * print. The output is tab-separated lines, with temperatures in the current unit and energies
 * scaled to the current energy unit. Windows-1251 texts from the database go through U into UTF-8
 * before they join the output, while the labels written here are UTF-8 already. Temperature and
 * Range give kelvin values in the unit chosen by --celsius, and Line lays out a labelled value
 * with its unit.
 */
#include "cli_format.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <string_view>

namespace termika::cli {
namespace {

    std::string U(const std::string& win) { return WinToUtf8(win); }

    std::string Temperature(double kelvins, char sep)
    {
        // The stored kelvins minus the offset of the current unit, with one decimal.
        return RealToStrF1(static_cast<double>(kelvins - TempOffset), sep);
    }

    std::string TempUnit() { return U(TrimText(TempUnitName)); }

    std::string Range(const Substance& s, char sep)
    {
        // With no polynomials there are no bounds, so the range is shown as "-".
        if (s.PolyCount == 0)
            return "-";
        return Temperature(s.MinT(), sep) + "\xE2\x80\x93" + Temperature(s.MaxT(), sep); // en dash
    }

    void Line(std::string& out, std::string_view label, const std::string& value, std::string_view unit = {})
    {
        out += label;
        out += ":\t";
        out += value;
        // A unit is added only after a non-empty value, so a value left empty shows no unit
        // either.
        if (!unit.empty() && !value.empty()) {
            out += ' ';
            out += unit;
        }
        out += '\n';
    }

} // namespace

std::string FormatSearch(const std::vector<PreviewRow>& preview, const SubstanceList& list, char sep)
{
    std::string out = "Найдено записей: " + std::to_string(preview.size()) + "\nномер\tформула\tбаза\n";
    for (const auto& row : preview)
        out += std::to_string(row.Number) + "\t" + U(row.Formula) + "\t" + U(row.Caption) + "\n";
    out += "\nЗагружено веществ: " + std::to_string(list.Count()) + " (температуры в " + TempUnit() + ")\n"
        + "имя\tсостояние\tбаза\tполиномов\tTmin–Tmax, " + TempUnit() + "\n";
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const Substance& s = list.At(i);
        out += U(s.Name) + "\t" + (s.IsGas() ? "газ" : "конд") + "\t" + U(Databases(s.DbIndex).Caption) + "\t"
            + std::to_string(s.PolyCount) + "\t" + Range(s, sep) + "\n";
    }
    return out;
}

std::string FormatInfo(const Substance& s, char sep)
{
    const std::string e = U(EnergyUnitName);
    std::string out;
    Line(out, "Вещество", U(s.Name));
    Line(out, "База", U(Databases(s.DbIndex).Caption));
    Line(out, "Английское название", U(s.EngName));
    Line(out, "Русское название", U(s.RusName));
    Line(out, "Агрегатное состояние", s.IsGas() ? "газообразное" : "конденсированное");
    Line(out, "Химическая формула", U(CutQualifier(s.Name)));
    Line(out, "Молекулярная масса", RealToStrF3(s.Mass, sep), "а.е.м"); // to 0.001 g/mol
    if (const auto* gas = dynamic_cast<const GasSubstance*>(&s)) {
        Line(out, "Диаметр молекулы", RealToStrF3(gas->Diameter, sep), "Å");
        Line(out, "Характеристическая Т", RealToStrF1(gas->CharTemp, sep), "K");
    } else if (const auto* cond = dynamic_cast<const CondSubstance*>(&s)) {
        // A density of 0.001 or less prints as an empty value. That includes the 0 add stores when
        // --density is not given.
        Line(out, "Плотность", cond->Density > 0.001f ? RealToStrF3(cond->Density, sep) : std::string(), "г/см^3");
    }

    out += "\nПолиномы Ф(w), " + e + "/моль/K, w=T/10000:\n";
    out += "№\tФаза\tTmin, " + TempUnit() + "\tTmax, " + TempUnit() + "\tf1\tf2\tf3\tf4\tf5\tf6\tf7\n";
    for (int i = 1; i <= s.PolyCount; ++i) {
        const PolyRec& p = s.Poly(i);
        out += std::to_string(i) + "\t" + PhaseName(p.Phase) + "\t" + Temperature(p.Tmin, sep) + "\t"
            + Temperature(p.Tmax, sep);
        for (float f : p.f)
            out += "\t" + RealToStrG18(static_cast<double>(f * EnergyFactor), sep);
        out += "\n";
    }

    out += "\nСтандартные величины (T=298.15 K)";
    // Without polynomials the standard values are not computed, and the text ends here.
    if (s.PolyCount == 0) {
        out += ": нет полиномов\n";
        return out;
    }
    const StandardValues v = ComputeStandardValues(s);
    const StandardTexts t = FormatStandardValues(v, sep);
    // v.Poly is the 1-based number of the polynomial ComputeStandardValues used, matching the №
    // column of the table above.
    out += ", используется полином №" + std::to_string(v.Poly) + ":\n";
    Line(out, "ΔH°298", t.H, "к" + e + "/моль");
    Line(out, "S°298", t.S, e + "/моль/К");
    Line(out, "Cp", t.Cp, e + "/моль/К");
    Line(out, "ΔG°298", t.G, e + "/моль");
    Line(out, "-G/(RT)", t.GRT);
    return out;
}

} // namespace termika::cli
