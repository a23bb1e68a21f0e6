#pragma once
// When two substances are the same species: the same composition, the same state (gas or
// condensed), the same formula as written (HCN and HNC, C2H5OH and CH3OCH3 are isomers) and the
// same isomer tag, the qualifier in brackets at the end of the formula that is not part of the
// formula itself (C7H16[n_heptane]_1, B3H7[Cs]_1; not the group of Al[OH]3_1 or K[HF2][к]_1; not
// the number an import gives a second copy, CH4[2]_0). Tags match when one, lower case and without
// "_" and "-", begins the other (the main database abbreviates n-heptane as "n_heptane" in its gas
// and "n_hept" in its liquid).
// Every tool that forms a set of species asks this, so that a species that several databases
// hold is counted once, from the database the user prefers.

#include "database/substance.h"

#include <string>
#include <vector>

namespace termika {

//! The isomer tag of a substance's name as written ("n_hept"), empty when it has none.
std::string IsomerTag(const Substance& s);

//! The compositions as sets of (element, atoms), in whatever order the files keep their pairs
//! (vapour_model's SameComposition compares the pairs in their order).
bool SameAtoms(const Composition& a, const Composition& b);

//! Whether two tags name one isomer (both empty, or one the normalised beginning of the other).
bool SameIsomerTag(const std::string& a, const std::string& b);

bool SameSpecies(const Substance& a, const Substance& b);

//! The order in which databases are preferred when several hold one species: the user's own first
//! (its data override), then 1, 2 and 3.
inline const std::vector<int> kDefaultDatabaseOrder { 0, 1, 2, 3 };

//! A substance left out because another database's copy of the same species was taken.
struct UnusedCopy {
    const Substance* Left = nullptr;
    const Substance* Taken = nullptr;
};

//! One substance of each species among `substances` (kept in their order), each taken from the
//! database that comes first in `order` (databases not in it come last, in number order); the same
//! pointer given twice counts once. The others go to `unused` when it is given.
std::vector<const Substance*> OnePerSpecies(const std::vector<const Substance*>& substances,
    const std::vector<int>& order = kDefaultDatabaseOrder, std::vector<UnusedCopy>* unused = nullptr);

//! Reads a database order such as "0,1,2,3" (digits 0..3 with any separators, each at most once;
//! databases not named follow in number order); the default order for a text without any digit.
std::vector<int> ParseDatabaseOrder(const std::string& text);

} // namespace termika
