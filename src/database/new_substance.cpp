#include "database/new_substance.h"

#include "database/formula.h"
#include "database/search.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <algorithm>
#include <cmath>

namespace termika {

std::string CheckNewName(const std::string& formula, const std::vector<std::string>& taken)
{
    const std::string name = SubstanceNameOf(formula, 0);
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        throw Error(W("Имя вещества ") + name + W(" не может начинаться с цифры"));
    for (char c : name)
        if (std::string_view("+-*/^.,() ").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 32)
            throw Error(W("Имя вещества ") + name + W(" нельзя использовать в выражениях: в нём есть \"") + std::string(1, c)
                + "\"");
    if (std::find(taken.begin(), taken.end(), name) != taken.end())
        throw Error(W("Вещество ") + name + W(" уже есть в пользовательской базе данных"));
    return name;
}

void CheckPolynomials(std::span<const PolyRec> polys)
{
    float previousMax = 0;
    for (std::size_t k = 0; k < polys.size(); ++k) {
        const PolyRec& p = polys[k];
        const std::string which = W("Полином ") + std::to_string(k + 1) + ": ";
        for (std::size_t j = 0; j < p.f.size(); ++j)
            if (!std::isfinite(p.f[j]))
                throw Error(which + W("коэффициент f") + std::to_string(j + 1) + W(" не число"));
        if (!std::isfinite(p.Tmin) || !(p.Tmin > 0))
            throw Error(which + W("Tmin должна быть больше 0 K"));
        if (!std::isfinite(p.Tmax) || !(p.Tmax > p.Tmin))
            throw Error(which + W("Tmax должна быть больше Tmin"));
        if (k > 0 && !(p.Tmax > previousMax))
            throw Error(which + W("Tmax должна быть больше Tmax предыдущего полинома"));
        previousMax = p.Tmax;
    }
}

std::vector<std::string> NamesInDatabase(const DatabaseSet& set, int db)
{
    if (!set.IndexExists(db))
        return {};
    ElementSet all;
    for (int n = 1; n <= 109; ++n)
        all.set(static_cast<std::size_t>(n));
    DatabaseMask only;
    only.set(static_cast<std::size_t>(db));
    std::vector<std::string> names;
    for (const PreviewRow& r : PreviewSearch(set, all, only))
        names.push_back(SubstanceNameOf(r.Formula, db));
    return names;
}

} // namespace termika
