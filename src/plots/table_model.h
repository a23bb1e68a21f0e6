#pragma once
// What a table window holds, without a window: the temperature column, the value columns with
// their expressions, the temperature dialog's reading of its fields, and the saved text.

#include "expression/expr.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace termika {

inline constexpr int kTableMaxRows = 1000;

//! The temperatures of a table: Count rows from Start by Step, as the dialog stores them.
struct TableParams {
    int Count = 10;
    float Start = 300; //!< [K]
    float Step = 1; //!< [K]
};

//! Reads the temperature dialog's fields: the numbers by StrToReal, stored in single precision.
//! A text that is no number, or a number single precision cannot hold, gives the message
//! "Одно из значений содержит ошибку." (Windows-1251) instead.
struct TableParamsOrError {
    std::optional<TableParams> Params;
    std::string Error;
};
TableParamsOrError ReadTableParams(const std::string& start, const std::string& step, int count);

//! The texts of the temperature column: (i − 1)·Step + Start in extended precision, 3 decimals.
std::vector<std::string> TableTemperatureTexts(const TableParams& p, char separator);

//! Significant digits of table cells: 2 unless the user chose more (kept in the settings file).
inline constexpr int kTableDefaultDigits = 2;
inline constexpr int kTableMinDigits = 2;
inline constexpr int kTableMaxDigits = 15;
//! Digits of the clipboard and workbook exports, whatever the cells show: a double read back
//! from 17 digits is the same double.
inline constexpr int kTableFullDigits = 17;

//! A value as a cell shows it: `digits` significant digits in the general format.
std::string TableValueText(long double value, char separator, int digits = kTableDefaultDigits);

//! One computed column: its title, its expression (owned) and the grid column it occupies.
class TableColumn {
public:
    struct Cell {
        std::string Text;
        bool Marked = false; //!< computed with a polynomial outside its interval: drawn blue
        bool Failed = true; //!< "ошибка": no value
        long double Value = 0;
    };

    TableColumn(std::string name, std::unique_ptr<Expr> expression, int index);

    std::string Name;
    std::unique_ptr<Expr> Expression;
    int Index; //!< the grid column, 1 or more
    std::vector<Cell> Cells; //!< rows 1..n

    void SetName(std::string name) { Name = std::move(name); }
    //! Every row's value at the temperature its row shows (StrToReal of the text): the value, or
    //! "ошибка" (unmarked) when the evaluation fails.
    void Recalculate(const std::vector<std::string>& temperatures, char separator, int digits = kTableDefaultDigits);
    //! The texts of the values again, with `digits` significant digits.
    void Retext(char separator, int digits);
};

//! The table: "T, K", the temperature texts and the value columns 1, 2, …
class TableData {
public:
    std::vector<std::string> Temperatures;
    std::vector<std::unique_ptr<TableColumn>> Columns; //!< Columns[k] occupies grid column k + 1
    int Digits = kTableDefaultDigits; //!< significant digits of the value cells

    //! New temperatures: every column computed again.
    void SetTemperatures(const TableParams& p, char separator);
    //! A new last column, computed at once.
    TableColumn& AddColumn(std::string name, std::unique_ptr<Expr> expression, char separator);
    //! The column of grid column `index` (1..); null for 0 or a column that does not exist.
    TableColumn* Column(int index) const;
    //! Removes the column of grid column `index`; the later ones move one place left.
    void DeleteColumn(int index);
    //! The value cells with `digits` significant digits (clamped to 2..15).
    void SetDigits(int digits, char separator);
    //! Header row ("T, K" and the names) and the data rows, as the grid shows them.
    std::vector<std::vector<std::string>> Rows() const;
    //! The same rows with every value at full precision, for the clipboard and workbooks.
    std::vector<std::vector<std::string>> FullRows(char separator) const;
};

} // namespace termika
