/*
 * Decides when two substances are the same species and keeps one of each from a list. Parts splits
 * a name into the formula as written and an isomer tag. SameSpecies and OnePerSpecies compare
 * state, atom counts, that base and the tags. OnePerSpecies groups candidates by state and atom
 * map, so names are compared only within a group, and it keeps the copy whose database Rank puts
 * first. ParseDatabaseOrder builds the order vector that Rank reads.
 */
#include "database/species.h"

#include "database/formula.h"
#include "foundation/codepage.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace termika {

namespace {
    std::map<int, int> Atoms(const Composition& c)
    {
        std::map<int, int> atoms;
        // A zero element is skipped but does not stop the loop, and an element named twice is
        // summed: pairs {1,2} and {1,1} give H:3.
        for (std::size_t k = 0; k + 1 < 10; k += 2)
            if (c[k] != 0)
                atoms[c[k]] += c[k + 1];
        return atoms;
    }

    std::string Normalised(const std::string& tag)
    {
        std::string n;
        for (char c : tag)
            if (c != '_' && c != '-' && c != ' ')
                n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return n;
    }

    int Rank(int db, const std::vector<int>& order)
    {
        const auto at = std::find(order.begin(), order.end(), db);
        // A database outside `order` ranks after every listed one, in number order: with order
        // {2,0}, database 1 ranks 3 and database 3 ranks 5.
        return at != order.end() ? static_cast<int>(at - order.begin()) : static_cast<int>(order.size()) + db;
    }
} // namespace

namespace {
    struct NameParts {
        std::string Base; // the formula as written, brackets as the files keep them
        std::string Tag;
    };

    NameParts Parts(const Substance& s)
    {
        std::string name = s.Name;
        for (char& c : name) // a name typed with round brackets reads as the stored one
            c = c == '(' ? '[' : c == ')' ? ']' : c;
        // Everything from the last underscore is dropped, which removes a suffix such as "_1".
        if (const auto underscore = name.rfind('_'); underscore != std::string::npos)
            name.erase(underscore); // the database number
        static const std::string condensed = W("[к]");
        // The condensed qualifier is stripped only when something precedes it.
        if (name.size() > condensed.size() && name.ends_with(condensed))
            name.erase(name.size() - condensed.size());
        const auto open = name.rfind('[');
        // There is no tag unless the name ends in "]" and has an opening "[" after its first
        // character.
        if (name.empty() || name.back() != ']' || open == std::string::npos || open == 0)
            return { name, {} };
        // For example, "C7H16[n_heptane]" splits into rest "C7H16" and tag "n_heptane".
        const std::string rest = name.substr(0, open), tag = name.substr(open + 1, name.size() - open - 2);
        // A number alone is the clash number an import gives a second copy (CH4[2]_0), no isomer.
        if (!tag.empty() && std::all_of(tag.begin(), tag.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return { rest, {} };
        // A tag is what the composition does not need: the formula without it is the whole substance.
        try {
            // "K[HF2]" keeps its whole name as base, because "K" alone lacks the atoms of the
            // composition; a rest that fails to parse also gives no tag.
            if (SameAtoms(ParseFormula(rest), s.Comp))
                return { rest, tag };
        } catch (const std::exception&) {
        }
        return { name, {} };
    }
} // namespace

std::string IsomerTag(const Substance& s) { return Parts(s).Tag; }

bool SameAtoms(const Composition& a, const Composition& b) { return Atoms(a) == Atoms(b); }

bool SameIsomerTag(const std::string& a, const std::string& b)
{
    const std::string x = Normalised(a), y = Normalised(b);
    if (x == y)
        return true;
    const std::string& shorter = x.size() < y.size() ? x : y;
    const std::string& longer = x.size() < y.size() ? y : x;
    // A tag of fewer than 3 normalised characters never matches as a prefix, so an empty tag
    // matches only another empty one.
    return shorter.size() >= 3 && longer.starts_with(shorter);
}

bool SameSpecies(const Substance& a, const Substance& b)
{
    if (a.IsGas() != b.IsGas() || !SameAtoms(a.Comp, b.Comp))
        return false;
    const NameParts x = Parts(a), y = Parts(b);
    return x.Base == y.Base && SameIsomerTag(x.Tag, y.Tag);
}

std::vector<const Substance*> OnePerSpecies(
    const std::vector<const Substance*>& substances, const std::vector<int>& order, std::vector<UnusedCopy>* unused)
{
    // Species are compared within a group of one state and composition; each tag is read once.
    struct Taken {
        const Substance* s;
        NameParts parts;
    };
    std::map<std::pair<bool, std::map<int, int>>, std::vector<std::size_t>> groups; // → indices into `taken`
    std::vector<Taken> taken;
    std::vector<std::pair<const Substance*, std::size_t>> left; // a copy left out, and its species
    for (const Substance* s : substances) {
        if (!s)
            continue;
        // operator[] creates an empty group for a state and atom map seen for the first time.
        auto& group = groups[{ s->IsGas(), Atoms(s->Comp) }];
        NameParts parts = Parts(*s);
        const auto same = std::find_if(group.begin(), group.end(), [&](std::size_t k) {
            return taken[k].s == s || (taken[k].parts.Base == parts.Base && SameIsomerTag(taken[k].parts.Tag, parts.Tag));
        });
        if (same == group.end()) {
            group.push_back(taken.size());
            taken.push_back({ s, std::move(parts) });
        } else if (taken[*same].s == s) {
            continue; // the same substance named twice
        } else if (Rank(s->DbIndex, order) < Rank(taken[*same].s->DbIndex, order)) {
            left.push_back({ taken[*same].s, *same });
            taken[*same].s = s;
        } else {
            left.push_back({ s, *same });
        }
    }
    // The pairs are built only now, once every group's winner is final.
    if (unused)
        for (const auto& [s, k] : left)
            unused->push_back({ s, taken[k].s });
    std::vector<const Substance*> result;
    for (const Taken& t : taken)
        result.push_back(t.s);
    return result;
}

std::vector<int> ParseDatabaseOrder(const std::string& text)
{
    std::vector<int> order;
    // Digits 0..3 are taken in first-seen order and every other character is a separator; "3,1"
    // gives {3,1,0,2}.
    for (char c : text)
        if (c >= '0' && c <= '3' && std::find(order.begin(), order.end(), c - '0') == order.end())
            order.push_back(c - '0');
    if (order.empty())
        return kDefaultDatabaseOrder;
    for (int db = 0; db <= 3; ++db)
        if (std::find(order.begin(), order.end(), db) == order.end())
            order.push_back(db);
    return order;
}

} // namespace termika
