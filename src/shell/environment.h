#pragma once
// What the windows of the program share for the whole run: where the databases and the help
// are, and the settings file with the values read from it at start-up.

#include "database/database_files.h"
#include "foundation/settings.h"

#include <QString>

namespace termika {

struct Environment {
    DatabaseSet Databases;
    QString HelpDir;
    std::filesystem::path DataDir; //!< the shipped data: element.bas and izotop.bas
    IniFile* Settings = nullptr; //!< termika.ini, written back at exit
    StartupSettings Startup;
    GraphSettings Graph;
};

} // namespace termika
