/*
 * Holds the fixed table of per-element melting and boiling point decisions and applies it.
 * ChooseTemperature looks for a listed choice for the symbol and field first; without one it
 * prefers the pymatgen value and reports large disagreements into a list the caller passes in. The
 * table is a function-local static, built on the first call and returned by reference.
 * HandbookDensity is a separate fallback for density.
 */
#include "choices.h"

#include <cmath>
#include <cstdio>

namespace termika::elementfiles {

const std::vector<Choice>& Choices()
{
    // The handbook values are those of the CRC Handbook of Chemistry and Physics (97th edition),
    // in kelvins.
    static const std::vector<Choice> list = {
        { "Be", Field::Boiling, Source::Pymatgen, 0, "2742 K agrees with the handbook (2742 K); 3243 K does not" },
        { "B", Field::Boiling, Source::Bodr, 0, "4275 K agrees with the handbook (4273 K); 4200 K does not" },
        { "C", Field::Boiling, Source::Handbook, 4098, "carbon sublimes at 4098 K (3825 °C); 5100 K and 4300 K are neither" },
        { "O", Field::Melting, Source::Handbook, 54.36, "both sources give 54.8 K; the handbook 54.36 K" },
        { "Mg", Field::Boiling, Source::Pymatgen, 0, "1363 K agrees with the handbook (1363 K); 1380 K does not" },
        { "Al", Field::Boiling, Source::Pymatgen, 0, "2792 K agrees with the handbook (2792 K); 2740 K does not" },
        { "Si", Field::Boiling, Source::Handbook, 3538, "the handbook gives 3538 K; 2630 K and 3173 K are neither" },
        { "Cr", Field::Melting, Source::Pymatgen, 0, "2180 K agrees with the handbook (2180 K); 2130 K does not" },
        { "Mn", Field::Boiling, Source::Pymatgen, 0, "2334 K agrees with the handbook (2334 K); 2235 K does not" },
        { "Fe", Field::Boiling, Source::Pymatgen, 0, "3134 K agrees with the handbook (3134 K); 3023 K does not" },
        { "Co", Field::Boiling, Source::Pymatgen, 0, "3200 K agrees with the handbook (3200 K); 3143 K does not" },
        { "Ni", Field::Boiling, Source::Pymatgen, 0, "3186 K agrees with the handbook (3186 K); 3005 K does not" },
        { "Cu", Field::Boiling, Source::Bodr, 0, "2840 K agrees with the handbook (2835 K); 3200 K does not" },
        { "As", Field::Boiling, Source::Pymatgen, 0, "sublimes at 887 K, as the handbook gives (889 K); 876 K does not" },
        { "Tc", Field::Melting, Source::Pymatgen, 0, "2430 K agrees with the handbook (2430 K); 2477 K does not" },
        { "Ba", Field::Boiling, Source::Handbook, 2170, "the handbook gives 2170 K; 2078 K and 2143 K are neither" },
        { "Ce", Field::Boiling, Source::Bodr, 0, "3715 K agrees with the handbook (3716 K); 3633 K does not" },
        { "Pr", Field::Boiling, Source::Bodr, 0, "3785 K agrees with the handbook (3793 K); 3563 K does not" },
        { "Pm", Field::Melting, Source::Bodr, 0, "1315 K agrees with the handbook (1315 K); 1373 K does not" },
        { "Ra", Field::Boiling, Source::Pymatgen, 0, "2010 K agrees with the handbook (2010 K); 1413 K is an old value" },
        { "Ac", Field::Boiling, Source::Bodr, 0, "3470 K agrees with the handbook (3471 K); 3573 K does not" },
        { "Th", Field::Melting, Source::Bodr, 0, "2028 K agrees with the handbook (2023 K); 2115 K does not" },
        { "U", Field::Boiling, Source::Bodr, 0, "4407 K agrees with the handbook (4404 K); 4200 K does not" },
        { "Np", Field::Boiling, Source::Pymatgen, 0, "an estimate either way (4175 K, 4273 K); the newer table kept" },
    };
    return list;
}

std::optional<double> ChooseTemperature(const std::string& symbol, Field field, std::optional<double> bodr,
    std::optional<double> pymatgen, std::vector<std::string>* unlisted)
{
    // A listed choice wins whatever the two values are, even when they agree or one is missing; a
    // Handbook entry returns its kelvins even with both sources empty.
    for (const Choice& c : Choices())
        if (symbol == c.symbol && field == c.field) {
            switch (c.source) {
            case Source::Handbook:
                return c.kelvins;
            case Source::Bodr:
                // A Bodr choice falls back to pymatgen when the Blue Obelisk value is missing, and
                // a Pymatgen choice the other way round.
                return bodr ? bodr : pymatgen;
            case Source::Pymatgen:
                return pymatgen ? pymatgen : bodr;
            }
        }
    // Unlisted pairs are reported only when both values exist and differ by more than 1 % of the
    // pymatgen value: bodr 3243 and pymatgen 2742 differ by 501, above 27.42, so a line is
    // written.
    if (bodr && pymatgen && std::fabs(*bodr - *pymatgen) > 0.01 * std::fabs(*pymatgen) && unlisted) {
        // snprintf cuts a longer line to 159 characters.
        char line[160];
        std::snprintf(line, sizeof line, "%s %s point: bodr %g K, pymatgen %g K differ by more than 1 %%; pymatgen kept",
            symbol.c_str(), field == Field::Boiling ? "boiling" : "melting", *bodr, *pymatgen);
        unlisted->push_back(line);
    }
    // Without a listed choice pymatgen wins whenever present, whether or not a line was reported.
    return pymatgen ? pymatgen : bodr;
}

std::optional<double> HandbookDensity(const std::string& symbol)
{
    // Mercury is the only symbol with a value; every other symbol gives nullopt.
    if (symbol == "Hg")
        return 13.534; // liquid at 25 °C
    return std::nullopt;
}

} // namespace termika::elementfiles
