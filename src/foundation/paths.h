#pragma once
// Where the program's files live: the shipped data (databases, element files, help) and the
// user's own folder with database 0.

#include <filesystem>
#include <string>

namespace termika {

//! The folder of the shipped data: $TERMIKA_DATA_DIR when set (an Error when it is no folder), else
//! <prefix>/share/termika beside the installed program, else the source tree's data folder named by
//! the file `termika-source-data` of a build tree (a program run from the build tree). Empty when
//! none of them exists.
std::filesystem::path FindShippedDataDir(const std::filesystem::path& programPath);

//! The user's data folder, where database 0 lives: $XDG_DATA_HOME/termika or ~/.local/share/termika
//! (the home folder from the password database when $HOME is unset; an Error when there is none).
std::filesystem::path UserDataDir();

//! The user's configuration folder, where termika.ini lives: $XDG_CONFIG_HOME/termika or
//! ~/.config/termika.
std::filesystem::path UserConfigDir();

} // namespace termika
