// Writes the demonstration database (database 1) into a folder, for trying the command-line
// program before real data is installed.

#include "fixture_db.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_db DIR\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        termika::testing::WriteDatabase(argv[1], 1, termika::testing::DemoSubstances());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
