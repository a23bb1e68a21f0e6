// Saves that survive a kill: a child process saves substances into a user database (new ones
// appended, the first one rewritten in place) or writes the settings file, and is killed with
// SIGKILL at a random moment, hundreds of times. Afterwards the files read without error, every
// save that had finished is there unchanged, and the one under way is wholly there or wholly absent.

#include "database/database_files.h"
#include "database/search.h"
#include "database/substance.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/settings.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace termika;
using namespace termika::testing;

namespace {

constexpr int kRounds = 150;

// The polynomials of save `i` (version `v` for rewrites of the first substance).
std::vector<PolyRec> Polys(int i, int v)
{
    std::vector<PolyRec> p(static_cast<std::size_t>(1 + i % 3));
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = PolyRec { 300.0f + 100 * k, 400.0f + 100 * k,
            { float(i), float(v), 1.5f, -2.5f, float(k), 0.25f, -0.125f }, 0 };
    return p;
}

// Reports finished steps to the parent, one int each.
void Report(int fd, int value)
{
    if (::write(fd, &value, sizeof value) != sizeof value)
        _exit(2);
}

std::vector<int> ReadReports(int fd)
{
    std::vector<int> values;
    int v;
    while (::read(fd, &v, sizeof v) == sizeof v)
        values.push_back(v);
    return values;
}

// Runs `child` in a child process, kills it after a random delay, returns what it reported.
template <class F>
std::vector<int> RunAndKill(std::mt19937& rng, F&& child)
{
    int fds[2];
    if (::pipe(fds) != 0)
        ADD_FAILURE() << "pipe";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        child(fds[1]);
        _exit(0);
    }
    ::close(fds[1]);
    ::usleep(std::uniform_int_distribution<unsigned>(0, 25000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<int> reports = ReadReports(fds[0]);
    ::close(fds[0]);
    return reports;
}

} // namespace

TEST(SavesSurviveAKill, UserDatabase)
{
    std::mt19937 rng(20261213);
    int afterIndex = 0, beforeIndex = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        DatabaseSet set(dir.Path());
        CreateEmptyDatabase(set, 0);
        // Reports: n > 0 — substance Hn appended; −v — the first substance rewritten as version v.
        const std::vector<int> done = RunAndKill(rng, [&](int fd) {
            int version = 0;
            for (int n = 1; n <= 255; ++n) {
                GasSubstance s;
                s.DbIndex = 0;
                s.IndexPos = -1;
                s.Formula = "H" + std::to_string(n);
                s.Comp[10] = kStateGas;
                const auto p = Polys(n, 0);
                s.PolyCount = int(p.size());
                std::copy(p.begin(), p.end(), s.Polys.begin());
                SaveSubstance(set, s);
                Report(fd, n);
                if (n % 3 == 0) {
                    GasSubstance first;
                    first.DbIndex = 0;
                    first.Load(set, 0);
                    const auto q = Polys(1, ++version);
                    std::copy(q.begin(), q.end(), first.Polys.begin());
                    SaveSubstance(set, first);
                    Report(fd, -version);
                }
            }
        });
        int appended = 0, version = 0;
        for (int r : done)
            (r > 0 ? appended : version) = std::abs(r);

        SubstanceList list;
        ElementSet hydrogen;
        hydrogen.set(1);
        DatabaseMask user;
        user.set(0);
        try {
            if (!PreviewSearch(set, hydrogen, user).empty()) // the search reports an empty result as an error
                SearchSubstances(set, hydrogen, user, list);
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": " << WinToUtf8(e.what());
        }
        const int found = static_cast<int>(list.Count());
        ASSERT_TRUE(found == appended || found == appended + 1) << "round " << round << ": " << found << " of " << appended;
        afterIndex += found == appended + 1;
        // Polynomial records beyond those the index refers to: killed between the data and its index.
        uintmax_t referenced = 0;
        for (int n = 1; n <= found; ++n)
            referenced += static_cast<uintmax_t>(1 + n % 3) * static_cast<uintmax_t>(set.Rec3Size());
        beforeIndex += std::filesystem::file_size(set.PolyPath(0)) > referenced;
        for (int n = 1; n <= found; ++n) {
            const Substance* s = list.FindByName("H" + std::to_string(n) + "_0");
            ASSERT_NE(s, nullptr) << "round " << round << " H" << n;
            // The first substance: the last finished version, or the one under way.
            const auto expected = Polys(n, 0);
            ASSERT_EQ(s->PolyCount, int(expected.size()));
            for (std::size_t k = 0; k < expected.size(); ++k) {
                PolyRec want = expected[k];
                if (n == 1) {
                    const float v = s->Polys[k].f[1];
                    ASSERT_TRUE(v == float(version) || v == float(version + 1)) << "round " << round << ": version " << v;
                    want = Polys(1, int(v))[k];
                }
                const PolyRec& got = s->Polys[k];
                EXPECT_TRUE(got.Tmin == want.Tmin && got.Tmax == want.Tmax && got.f == want.f)
                    << "round " << round << " H" << n << " polynomial " << k + 1;
            }
        }
    }
    // Where the kills landed: inside saves too, not only between them.
    std::printf("of %d rounds: %d killed after the data but before its index record, %d after the index record "
                "but before the save returned\n",
        kRounds, beforeIndex, afterIndex);
}

TEST(SavesSurviveAKill, SettingsFile)
{
    std::mt19937 rng(7);
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        const auto path = dir.Path() / "termika.ini";
        const std::vector<int> done = RunAndKill(rng, [&](int fd) {
            IniFile ini(path);
            ini.WriteString("Comment", "text", std::string(1000, 'x')); // a file of some length
            for (int n = 1; n <= 100000; ++n) {
                ini.WriteInteger("database", "rec3size", n);
                ini.WriteInteger("Evtektika", "SecantT1", n);
                ini.UpdateFile();
                Report(fd, n);
            }
        });
        const int last = done.empty() ? 0 : done.back();
        const IniFile ini(path);
        const int n = ini.ReadInteger("database", "rec3size", 0);
        ASSERT_TRUE(n == last || n == last + 1) << "round " << round << ": " << n << " after " << last;
        // Never half a file: both keys of one write, and the long line whole.
        EXPECT_EQ(ini.ReadInteger("Evtektika", "SecantT1", 0), n) << "round " << round;
        if (n > 0)
            EXPECT_EQ(ini.ReadString("Comment", "text", ""), std::string(1000, 'x')) << "round " << round;
    }
}
