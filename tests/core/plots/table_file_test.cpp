#include "plots/table_file.h"

#include <gtest/gtest.h>

using namespace termika;

TEST(TableFile, LayoutOfHeaderAndDataRows)
{
    // A column named Cp, 300 K shown as 300,000 and a value of 29.
    EXPECT_EQ(TableText({ { "T, K", "Cp" }, { "300,000", "29" } }, '.'), "T, K\t\tCp\r\n300.000\t\t29\r\n");
    // Fields of 8 characters or more get one tab; the header keeps its own separators; blanks go.
    EXPECT_EQ(TableText({ { "T, K", "H2O_1.Cp*T" , "x" }, { " 1000,000 ", "3,4E4", "ошибка" } }, ',', "\n"),
        "T, K\t\tH2O_1.Cp*T\tx\n1000,000\t3,4E4\t\tошибка\n");
    EXPECT_EQ(TableText({ { std::string(300, 'a') } }, '.').size(), 255u + 2);
    EXPECT_EQ(TableText({}, '.'), "");
}
