#pragma once
// The search of substances by elements: a substance is found when every element of its
// composition is chosen.

#include "database/database_files.h"
#include "database/substance.h"

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace termika {

//! A set of element numbers 1..109.
using ElementSet = std::bitset<110>; // bit n for element n; bit 0 unused

//! The selection recorded as a text: one character per element, its code the element number.
ElementSet SelectionFromText(std::string_view selectedElements);
std::string SelectionToText(const ElementSet& selection);

//! True when every element of the record's composition is in the selection (a record without
//! elements matches every selection).
bool MatchesSelection(const IndexRec& rec, const ElementSet& selection);

struct PreviewRow {
    int Number = 0; //!< 1, 2, … across all databases
    std::string Formula; //!< as stored in the index file
    std::string Caption; //!< the database's caption
};

//! What the search would find, without reading any substance. Throws Error
//! "Ошибка при обращении к файлу " + index file when a chosen database cannot be scanned.
std::vector<PreviewRow> PreviewSearch(const DatabaseSet& set, const ElementSet& selection, DatabaseMask databases);
//! The same into `rows`, which keeps the rows found before a database that fails.
void PreviewSearch(
    const DatabaseSet& set, const ElementSet& selection, DatabaseMask databases, std::vector<PreviewRow>& rows);

//! Empties the list and fills it with every matching substance, database 0 first. Throws Error
//! "Ошибка при обращении к файлу " + index file (the cause nested) when a database fails, keeping
//! what was appended before; and "Для указанных элементов информация в базе данных не найдена"
//! when nothing was found.
void SearchSubstances(
    const DatabaseSet& set, const ElementSet& selection, DatabaseMask databases, SubstanceList& list = FoundSubstances);

} // namespace termika
