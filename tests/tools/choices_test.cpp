#include "choices.h"

#include <gtest/gtest.h>

using namespace termika::elementfiles;

TEST(ElementChoices, TheHandbooksDecideWhereTheSourcesDisagree)
{
    std::vector<std::string> unlisted;
    // Listed: the source that agrees with the handbooks, or the handbook's own value.
    EXPECT_EQ(ChooseTemperature("Cu", Field::Boiling, 2840, 3200, &unlisted), 2840);
    EXPECT_EQ(ChooseTemperature("Fe", Field::Boiling, 3023, 3134, &unlisted), 3134);
    EXPECT_EQ(ChooseTemperature("Si", Field::Boiling, 2630, 3173, &unlisted), 3538);
    EXPECT_EQ(ChooseTemperature("O", Field::Melting, 54.8, 54.8, &unlisted), 54.36);
    // A listed source without a value falls back on the other.
    EXPECT_EQ(ChooseTemperature("U", Field::Boiling, std::nullopt, 4200, &unlisted), 4200);
    EXPECT_TRUE(unlisted.empty());
    // Not listed: within 1 % the newer table, unremarked; beyond it the newer table, remarked.
    EXPECT_EQ(ChooseTemperature("Zn", Field::Boiling, 1180, 1180.5, &unlisted), 1180.5);
    EXPECT_TRUE(unlisted.empty());
    EXPECT_EQ(ChooseTemperature("Zn", Field::Melting, 600, 692.68, &unlisted), 692.68);
    ASSERT_EQ(unlisted.size(), 1u);
    EXPECT_NE(unlisted[0].find("Zn melting point: bodr 600 K, pymatgen 692.68 K"), std::string::npos) << unlisted[0];
    EXPECT_FALSE(ChooseTemperature("Xx", Field::Boiling, std::nullopt, std::nullopt, &unlisted));
    EXPECT_EQ(HandbookDensity("Hg"), 13.534);
    EXPECT_FALSE(HandbookDensity("Fe"));
}
