#pragma once
// The data editing window's arithmetic without a window: the texts of a polynomial on the Ф page
// and on the Cp page, and the all-or-nothing application of a typed row to a substance, with the
// integration constants f4 and f1 derived from ΔH°298 and S°298 on the Cp page.

#include "database/substance.h"

#include <array>
#include <string>

namespace termika {

//! A typed number: blanks around, a sign, digits with either separator, an exponent; within single
//! precision (returned unrounded). Throws Error "<field>: не число" or "<field>: вне диапазона"
//! (Windows-1251).
double StrictNumber(const std::string& text, const std::string& field);

//! Row texts of polynomial n: Tmin, Tmax with 1 decimal, then E·f1..E·f7 (Ф page) or a, b, C',
//! C4, C5 (Cp page) with 18 significant digits (or `digits`).
std::array<std::string, 9> PhiRowTexts(const Substance& s, int n, char separator);
std::array<std::string, 7> CpRowTexts(const Substance& s, int n, char separator, int digits = 18);

//! The Ф page's row applied to polynomial n, all or nothing: every text must be a number, and
//! 0 < Tmin < Tmax. A text equal to what the row showed (`shown`) keeps the stored value bit for
//! bit; an empty `shown` text matches nothing (the row was not filled from polynomial n). Throws Error naming the field; then nothing is stored.
void ApplyPhiRow(Substance& s, int n, const std::array<std::string, 9>& typed, const std::array<std::string, 9>& shown);

//! The Cp page's row (Tmin, Tmax, a, b, C', C4, C5) with ΔH°298 [kilo-units] and S°298: f2, f5, f3,
//! f6, f7 from the Cp form, then f4 and f1 so that H(298.15) and S(298.15) are the typed values.
//! All or nothing, as ApplyPhiRow; an empty ΔH°298 or S°298 is refused, not taken as 0. A ΔH°298
//! or S°298 text equal to the one shown (`shownH`, `shownS`) means the polynomial's exact value, and
//! with the Cp form unchanged too the constant keeps its stored value bit for bit.
void ApplyCpRow(Substance& s, int n, const std::array<std::string, 7>& typed, const std::array<std::string, 7>& shown,
    const std::string& h298, const std::string& s298, const std::string& shownH, const std::string& shownS);

//! ΔH°298 [kilo-units] and S°298 of polynomial n as the Cp page shows them (4 significant digits).
std::pair<std::string, std::string> StandardTexts(const Substance& s, int n, char separator);

} // namespace termika
