/*
 * Turns the table's rows into saved text: each field is cut to 255 characters, has its decimal
 * marks replaced in data rows, is stripped, and is followed by tabs unless it ends its line.
 */
#include "plots/table_file.h"

#include "foundation/numtext.h"

namespace termika {

std::string TableText(const std::vector<std::vector<std::string>>& rows, char separator, std::string_view lineEnd)
{
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            std::string field = cells[c].substr(0, 255);
            // The header row (r == 0) keeps its commas and periods, so a title such as "T, K" is
            // written unchanged.
            if (r > 0)
                for (char& ch : field)
                    if (ch == ',' || ch == '.')
                        ch = separator;
            field = TrimText(field);
            out += field;
            if (c + 1 < cells.size())
                out += field.size() < 8 ? "\t\t" : "\t";
        }
        out += lineEnd;
    }
    return out;
}

} // namespace termika
