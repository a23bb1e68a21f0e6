#include "foundation/paths.h"

#include <cstdlib>
#include <system_error>

namespace termika {
namespace {
    bool IsDir(const std::filesystem::path& p)
    {
        std::error_code ec;
        return !p.empty() && std::filesystem::is_directory(p, ec);
    }

    std::filesystem::path XdgDir(const char* variable, const char* fallback)
    {
        if (const char* v = std::getenv(variable); v && *v == '/')
            return std::filesystem::path(v) / "termika";
        const char* home = std::getenv("HOME");
        return std::filesystem::path(home && *home ? home : ".") / fallback / "termika";
    }
} // namespace

std::filesystem::path FindShippedDataDir(const std::filesystem::path& programPath)
{
    if (const char* env = std::getenv("TERMIKA_DATA_DIR"); env && *env && IsDir(env))
        return env;
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(programPath, ec);
    if (!ec) {
        const auto installed = exe.parent_path().parent_path() / TERMIKA_INSTALL_DATA_SUFFIX;
        if (IsDir(installed))
            return installed;
    }
    if (IsDir(TERMIKA_SOURCE_DATA_DIR))
        return TERMIKA_SOURCE_DATA_DIR;
    return {};
}

std::filesystem::path UserDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path UserConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

} // namespace termika
