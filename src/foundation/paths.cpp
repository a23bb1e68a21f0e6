#include "foundation/paths.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace termika {
namespace {
    bool IsDir(const std::filesystem::path& p)
    {
        std::error_code ec;
        return !p.empty() && std::filesystem::is_directory(p, ec);
    }

    // Without $HOME the account's home folder from the password database; never the current
    // folder, where a program started anywhere would scatter its files.
    std::filesystem::path HomeDir()
    {
        if (const char* home = std::getenv("HOME"); home && *home == '/')
            return home;
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
            return pw->pw_dir;
        throw Error(Utf8ToWin("Не найден домашний каталог пользователя: задайте переменную HOME"));
    }

    std::filesystem::path XdgDir(const char* variable, const char* fallback)
    {
        if (const char* v = std::getenv(variable); v && *v == '/')
            return std::filesystem::path(v) / "termika";
        return HomeDir() / fallback / "termika";
    }

    // A build tree leaves the path of the source tree's data in this file beside its programs'
    // folders, so that no build path is compiled into a program that gets installed.
    std::filesystem::path BuildTreeDataDir(const std::filesystem::path& exe)
    {
        std::error_code ec;
        const auto marker = exe.parent_path().parent_path() / "termika-source-data";
        if (!std::filesystem::is_regular_file(marker, ec) || std::filesystem::file_size(marker, ec) > 4096 || ec)
            return {};
        std::ifstream in(marker);
        std::string line;
        std::getline(in, line);
        return line;
    }
} // namespace

std::filesystem::path FindShippedDataDir(const std::filesystem::path& programPath)
{
    if (const char* env = std::getenv("TERMIKA_DATA_DIR"); env && *env) {
        if (!IsDir(env))
            throw Error(Utf8ToWin("Нет каталога TERMIKA_DATA_DIR: ") + env);
        return env;
    }
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(programPath, ec);
    if (ec)
        return {};
    if (const auto installed = exe.parent_path().parent_path() / TERMIKA_INSTALL_DATA_SUFFIX; IsDir(installed))
        return installed;
    if (const auto source = BuildTreeDataDir(exe); IsDir(source))
        return source;
    return {};
}

std::filesystem::path UserDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path UserConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

} // namespace termika
