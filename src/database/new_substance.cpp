/*
 * Covers the checks and edits behind the user's database: the name a new formula would get, the
 * polynomial ranges, the names already present, and removal of one substance. NamesInDatabase
 * supplies CheckNewName's `taken` list through a preview search with every element chosen, so both
 * derive names with the same SubstanceNameOf rule. RemoveSubstance holds a DatabaseWriter on
 * database 0 and reads the index file whole. It drops the first record whose derived name matches,
 * writes the rest to a ".new" file flushed to the device, and renames that over the index.
 */
#include "database/new_substance.h"

#include "database/formula.h"
#include "database/search.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include "foundation/binary_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace termika {

std::string CheckNewName(const std::string& formula, const std::vector<std::string>& taken)
{
    // The checks apply to the full derived name, with the suffix and the bracket replacements
    // included: "Al(OH)3" is tested as "Al[OH]3_0", so its round brackets never trip the delimiter
    // check.
    const std::string name = SubstanceNameOf(formula, 0);
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        throw Error(W("Имя вещества ") + name + W(" не может начинаться с цифры"));
    // A blank, an expression delimiter or a control byte refuses the name. The "(" ")" and "*" of
    // a formula have already been replaced, so they do not count.
    for (char c : name)
        if (std::string_view("+-*/^.,() ").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 32)
            throw Error(W("Имя вещества ") + name + W(" нельзя использовать в выражениях: в нём есть \"") + std::string(1, c)
                + "\"");
    // Exact, case-sensitive comparison with every stored name.
    if (std::find(taken.begin(), taken.end(), name) != taken.end())
        throw Error(W("Вещество ") + name + W(" уже есть в пользовательской базе данных"));
    return name;
}

void CheckPolynomials(std::span<const PolyRec> polys)
{
    float previousMax = 0;
    for (std::size_t k = 0; k < polys.size(); ++k) {
        const PolyRec& p = polys[k];
        const std::string which = W("Полином ") + std::to_string(k + 1) + ": ";
        for (std::size_t j = 0; j < p.f.size(); ++j)
            if (!std::isfinite(p.f[j]))
                throw Error(which + W("коэффициент f") + std::to_string(j + 1) + W(" не число"));
        if (!std::isfinite(p.Tmin) || !(p.Tmin > 0))
            throw Error(which + W("Tmin должна быть больше 0 K"));
        if (!std::isfinite(p.Tmax) || !(p.Tmax > p.Tmin))
            throw Error(which + W("Tmax должна быть больше Tmin"));
        // Only Tmax is compared across polynomials. For example, Tmax 1000 followed by Tmax 1000
        // is refused, while Tmax 1000 followed by Tmin 800 and Tmax 1500 is accepted.
        if (k > 0 && !(p.Tmax > previousMax))
            throw Error(which + W("Tmax должна быть больше Tmax предыдущего полинома"));
        previousMax = p.Tmax;
    }
}

std::vector<std::string> NamesInDatabase(const DatabaseSet& set, int db)
{
    // A database without an index file has no names, and that is not an error.
    if (!set.IndexExists(db))
        return {};
    // Every element 1..109 is chosen, so only a record's state byte decides whether it is listed.
    ElementSet all;
    for (int n = 1; n <= 109; ++n)
        all.set(static_cast<std::size_t>(n));
    DatabaseMask only;
    only.set(static_cast<std::size_t>(db));
    std::vector<std::string> names;
    for (const PreviewRow& r : PreviewSearch(set, all, only))
        names.push_back(SubstanceNameOf(r.Formula, db));
    return names;
}

namespace {

    [[noreturn]] void WriteFailed(const std::filesystem::path& path, int err)
    {
        throw Error(W("Не могу записать файл ") + PathForMessage(path.string()) + ": " + SystemReason(err));
    }

    // `bytes` into `path` and onto the device.
    void WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
    {
        // O_TRUNC overwrites a ".new" file left by an earlier failed run.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            WriteFailed(path, errno);
        std::size_t done = 0;
        while (done < bytes.size()) {
            // write may accept fewer bytes than asked, so the loop resumes at `done` until every
            // byte is written.
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of zero bytes without an error is reported as EIO, so the loop cannot
                // spin forever.
                const int err = n < 0 ? errno : EIO;
                ::close(fd);
                WriteFailed(path, err);
            }
            done += static_cast<std::size_t>(n);
        }
        // The data reach the device before the caller renames this file over the index.
        if (::fsync(fd) != 0) {
            const int err = errno;
            ::close(fd);
            WriteFailed(path, err);
        }
        ::close(fd);
    }

} // namespace

std::filesystem::path RemoveSubstance(const DatabaseSet& set, const std::string& name)
{
    // Held for the whole change, so that no other save of this program runs meanwhile.
    std::optional<DatabaseWriter> writer;
    try {
        // A failure to acquire the writer is nested under a leading message.
        writer.emplace(set, 0);
    } catch (const Error&) {
        std::throw_with_nested(LeadingError(W("Работа с базой данных невозможна")));
    }
    const std::filesystem::path index = set.IndexPath(0);
    std::ifstream in(index, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching end of file sets failbit as well, so only a failure without eof counts as a read
    // error.
    if (!in.eof() && in.fail())
        throw Error(FileAccessMessage(index, errno));
    // Whole records only: the bytes of an interrupted append after them are dropped with it.
    std::vector<uint8_t> kept;
    bool found = false;
    // A tail shorter than IndexRec::Size is not copied into `kept`, so the rewrite drops it.
    for (std::size_t at = 0; at + IndexRec::Size <= bytes.size(); at += IndexRec::Size) {
        const std::span<const uint8_t, IndexRec::Size> record(bytes.data() + at, IndexRec::Size);
        // Only the first record with the name goes; a later duplicate is kept.
        if (!found && SubstanceNameOf(IndexRec::Decode(record).Formula.Str(), 0) == name)
            found = true;
        else
            kept.insert(kept.end(), record.begin(), record.end());
    }
    if (!found)
        throw Error(W("Вещества ") + name + W(" нет в пользовательской базе данных"));
    // The temporary file sits beside the index, so the rename stays within one directory.
    std::filesystem::path temporary = index;
    temporary += ".new";
    WriteWhole(temporary, kept);
    // If the rename fails, the temporary file is removed, ignoring errors through `ec`. The
    // rename's errno is then reported against the index path.
    if (::rename(temporary.c_str(), index.c_str()) != 0) {
        const int err = errno;
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        WriteFailed(index, err);
    }
    return index;
}

} // namespace termika
