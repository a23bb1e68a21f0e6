/*
 * Computes and formats a table's contents. The dialog's field texts are read into TableParams, the
 * temperature texts are generated from them, and each TableColumn evaluates its expression over
 * those texts, keeping a text, a mark, a failure flag and an extended value per row. TableData
 * owns the columns and keeps each Index equal to its position plus one. It evaluates every column
 * again when the temperatures change, and only rebuilds the texts when the digits change. Rows
 * gives what the grid shows, and FullRows replaces the value texts with 17-digit ones for export.
 */
#include "plots/table_model.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace termika {

TableParamsOrError ReadTableParams(const std::string& start, const std::string& step, int count)
{
    const std::string error = W("Одно из значений содержит ошибку.");
    double s = 0, d = 0;
    try {
        s = StrToReal(start);
        d = StrToReal(step);
    } catch (const Error&) {
        return { std::nullopt, error };
    }
    // Single precision holds numbers up to 3.4E38; beyond they would become infinite.
    if (!(std::fabs(s) <= FLT_MAX) || !(std::fabs(d) <= FLT_MAX))
        return { std::nullopt, error };
    // Both numbers have passed the !(|x| <= FLT_MAX) test, which also rejects NaN because every
    // comparison with NaN is false. Count is clamped rather than rejected: 0 gives 1 and 5000
    // gives 1000.
    return { TableParams { count < 1 ? 1 : count > kTableMaxRows ? kTableMaxRows : count, static_cast<float>(s),
                 static_cast<float>(d) },
        {} };
}

std::vector<std::string> TableTemperatureTexts(const TableParams& p, char separator)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(p.Count));
    // Each temperature is computed from i − 1 directly rather than by adding Step repeatedly, so
    // rounding does not build up: Start 300 and Step 0.5 give 300.000, 300.500, 301.000, …
    for (int i = 1; i <= p.Count; ++i)
        out.push_back(RealToStrF3(
            static_cast<double>(static_cast<long double>(i - 1) * p.Step + static_cast<long double>(p.Start)), separator));
    return out;
}

std::string TableValueText(long double value, char separator, int digits)
{
    return RealToStrG(digits, value, separator);
}

TableColumn::TableColumn(std::string name, std::unique_ptr<Expr> expression, int index)
    : Name(std::move(name))
    , Expression(std::move(expression))
    , Index(index)
{
}

void TableColumn::Recalculate(const std::vector<std::string>& temperatures, char separator, int digits)
{
    const std::size_t n = temperatures.size();
    // Every cell starts Failed (the Cell default), and each one is overwritten in the loop below.
    Cells.assign(n, {});
    // The rows' temperatures; one that cannot be read fails its own row only.
    std::vector<double> t(n, 0);
    std::vector<bool> readable(n, true);
    for (std::size_t r = 0; r < n; ++r) {
        try {
            t[r] = StrToReal(temperatures[r]);
        } catch (const Error&) {
            readable[r] = false;
        }
    }
    std::vector<long double> values(n, 0);
    // Outcomes start as Failed, so every row ends as "ошибка" when the expression is missing or
    // has an error text, or when there are no rows.
    std::vector<CommandList::Outcome> outcomes(n, CommandList::Outcome::Failed);
    if (Expression && Expression->ErrorText.empty() && n > 0)
        Expression->EvaluateSeries(t.data(), n, values.data(), outcomes.data());
    static const std::string failed = W("ошибка");
    for (std::size_t r = 0; r < n; ++r) {
        // The engine's result is extended: a value beyond a double's range is still shown.
        if (!readable[r] || outcomes[r] == CommandList::Outcome::Failed) {
            // A failed cell keeps Marked false and Value 0; Retext and FullRows skip it by its
            // Failed flag.
            Cells[r] = { failed, false };
            continue;
        }
        // Outside sets Marked, which the window draws in blue. The extended value is kept so that
        // Retext and FullRows can format it again without evaluating.
        Cells[r] = { TableValueText(values[r], separator, digits), outcomes[r] == CommandList::Outcome::Outside, false,
            values[r] };
    }
}

void TableColumn::Retext(char separator, int digits)
{
    // Only the texts change and nothing is evaluated again, so a change of digits costs no
    // evaluation.
    for (Cell& c : Cells)
        if (!c.Failed)
            c.Text = TableValueText(c.Value, separator, digits);
}

void TableData::SetTemperatures(const TableParams& p, char separator)
{
    Temperatures = TableTemperatureTexts(p, separator);
    for (auto& c : Columns)
        c->Recalculate(Temperatures, separator, Digits);
}

void TableData::SetDigits(int digits, char separator)
{
    // Out-of-range digits are clamped: 1 becomes 2, and 20 becomes 15.
    Digits = std::clamp(digits, kTableMinDigits, kTableMaxDigits);
    for (auto& c : Columns)
        c->Retext(separator, Digits);
}

TableColumn& TableData::AddColumn(std::string name, std::unique_ptr<Expr> expression, char separator)
{
    // Index is the count before the push plus one, i.e. the grid column to the right of the last
    // one, because grid column 0 holds the temperatures.
    Columns.push_back(
        std::make_unique<TableColumn>(std::move(name), std::move(expression), static_cast<int>(Columns.size()) + 1));
    // The column is computed against the current Temperatures, so while Temperatures is empty it
    // gets no cells.
    Columns.back()->Recalculate(Temperatures, separator, Digits);
    return *Columns.back();
}

TableColumn* TableData::Column(int index) const
{
    // Index 0 is the temperature column and −1 means no selection; both give null.
    if (index < 1 || index > static_cast<int>(Columns.size()))
        return nullptr;
    return Columns[static_cast<std::size_t>(index - 1)].get();
}

void TableData::DeleteColumn(int index)
{
    if (!Column(index))
        return;
    Columns.erase(Columns.begin() + (index - 1));
    // The remaining columns are renumbered so that Index stays position + 1, which FullRows uses
    // to find each column's place in a row.
    for (std::size_t k = 0; k < Columns.size(); ++k)
        Columns[k]->Index = static_cast<int>(k) + 1;
}

std::vector<std::vector<std::string>> TableData::Rows() const
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header { "T, K" };
    for (const auto& c : Columns)
        header.push_back(c->Name);
    rows.push_back(std::move(header));
    for (std::size_t r = 0; r < Temperatures.size(); ++r) {
        std::vector<std::string> row { Temperatures[r] };
        for (const auto& c : Columns)
            row.push_back(r < c->Cells.size() ? c->Cells[r].Text : std::string());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::vector<std::string>> TableData::FullRows(char separator) const
{
    auto rows = Rows();
    for (const auto& c : Columns)
        for (std::size_t r = 0; r < c->Cells.size() && r + 1 < rows.size(); ++r)
            if (!c->Cells[r].Failed)
                rows[r + 1][static_cast<std::size_t>(c->Index)] = RealToStrG(kTableFullDigits, c->Cells[r].Value, separator);
    return rows;
}

} // namespace termika
