#include "plots/axis_format.h"

#include <gtest/gtest.h>

using namespace termika;

TEST(AxisFormat, Patterns)
{
    const char* temperature = "###0.###";
    const char* function = "0.###E-0;-0.###E-0;0";
    const struct {
        const char* pattern;
        double value;
        char separator;
        const char* label;
    } cases[] = {
        { temperature, 1234.5678, ',', "1234,568" },
        { temperature, 300, ',', "300" },
        { temperature, 0, ',', "0" },
        { temperature, 0.5, '.', "0.5" },
        { temperature, -2.25, ',', "-2,25" },
        { temperature, -0.0001, ',', "0" }, // rounds to zero: no minus
        { temperature, 0.0005, '.', "0.001" }, // half up
        { function, 12345, ',', "1,235E4" },
        { function, -0.00012, ',', "-1,2E-4" },
        { function, 0, ',', "0" },
        { function, 1, '.', "1E0" },
        { function, 9.9996, '.', "1E1" }, // the carry moves the exponent
        { function, -37.5, '.', "-3.75E1" },
        { "0.0E+00", 0.000123, '.', "1.2E-04" },
        { "0.0E+00", 12345, '.', "1.2E+04" },
        { "#,##0.0", 1234567.89, '.', "1,234,567.9" },
        { "#,##0.0", 1234567.89, ',', "1 234 567,9" }, // a decimal comma groups with blanks
        { "00.0E+0", 12345, '.', "12.3E+3" }, // two integer digits before the point
        { "0.00", 2.5, '.', "2.50" }, // fixed decimals are kept
        { "0.00", 2.5, ',', "2,50" },
        { "00.00", 3.14159, ',', "03,14" },
        { "#.##", 0.5, '.', ".5" },
        { "'T='0 K", 5, '.', "T=5 K" },
        { "0;(0)", -7, '.', "(7)" },
        { "%s%n", 5, '.', "%s%n" }, // no placeholder: the text alone, never a format
        { "%s0%n", 5, '.', "%s5%n" },
        { "", 1234.5678, ',', "1234,5678" }, // no pattern: the general format
        { ";", -2.5, '.', "-2.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAxisLabel(c.value, c.pattern, c.separator), c.label) << c.pattern << " " << c.value;
}
