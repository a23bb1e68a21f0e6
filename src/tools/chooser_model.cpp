/*
 * Builds the chooser's row texts from a substance list without touching a widget. Each substance
 * row carries the substance's list position so the dialog can find it again, and polynomial rows
 * are numbered from 1 to match the numbers ChooserResultText appends.
 */
#include "tools/chooser_model.h"

#include "foundation/codepage.h"
#include "foundation/numtext.h"

namespace termika {

std::vector<ChooserRow> ChooserRows(const SubstanceList& list, const SubstanceFilter& filter)
{
    std::vector<ChooserRow> rows;
    rows.reserve(list.Count());
    static const std::string condensed = W("конд"), gas = W("газ");
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const Substance& s = list.At(i);
        // An empty filter passes every substance. Skipped substances leave gaps in Index, so a
        // row's position in the grid is not its list position.
        if (filter && !filter(s))
            continue;
        rows.push_back({ FormulaToMarkup(s.Name), s.IsGas() ? gas : condensed, Databases(s.DbIndex).Caption, i });
    }
    return rows;
}

std::vector<std::array<std::string, 3>> ChooserPolynomialRows(const Substance& s, char separator)
{
    std::vector<std::array<std::string, 3>> rows;
    for (int i = 1; i <= s.PolyCount && i <= kMaxPolys; ++i)
        rows.push_back({ " " + std::to_string(i), RealToStrF1(s.Poly(i).Tmin, separator),
            RealToStrF1(s.Poly(i).Tmax, separator) });
    return rows;
}

std::string ChooserResultText(const Substance& s, int poly)
{
    if (poly >= 1 && poly <= s.PolyCount)
        return s.Name + "." + std::to_string(poly);
    return s.Name;
}

} // namespace termika
