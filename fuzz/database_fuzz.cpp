// libFuzzer target: any bytes as the three files of a database (and as an element file) must give
// substances or a clear error, never a crash or a sanitizer report.

#include "database/search.h"
#include "element_reference/element_files.h"
#include "foundation/errors.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace termika;

namespace {

const std::filesystem::path& Dir()
{
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "termika-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            __builtin_trap();
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

void Write(const std::filesystem::path& p, const uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        __builtin_trap();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    // Byte 0: the record size; bytes 1–4 and 5–8 (little-endian): where the input is cut into the
    // three files, so that each file can be as long as the input allows.
    const auto u32 = [data](std::size_t at) {
        return static_cast<std::size_t>(data[at]) | static_cast<std::size_t>(data[at + 1]) << 8
            | static_cast<std::size_t>(data[at + 2]) << 16 | static_cast<std::size_t>(data[at + 3]) << 24;
    };
    const int rec3Size = data[0] % 40;
    const std::size_t rest = size - 9;
    const std::size_t a = u32(1) % (rest + 1);
    const std::size_t b = a + u32(5) % (rest - a + 1);
    const uint8_t* body = data + 9;
    const DatabaseSet set(Dir(), rec3Size);
    Write(set.IndexPath(1), body, a);
    Write(set.HeaderPath(1), body + a, b - a);
    Write(set.PolyPath(1), body + b, rest - b);
    ElementSet all;
    for (int n = 0; n < 110; ++n)
        all.set(static_cast<std::size_t>(n));
    try {
        PreviewSearch(set, all, DatabaseMask(0b0010));
    } catch (const Error&) {
    }
    SubstanceList list;
    try {
        SearchSubstances(set, all, DatabaseMask(0b0010), list);
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const Substance& s = list.At(i);
            try {
                ComputeStandardValues(s);
            } catch (const Error&) {
            }
        }
    } catch (const Error&) {
    }
    // The same bytes as element and isotope files.
    Write(Dir() / "element.bas", body, rest);
    Write(Dir() / "izotop.bas", body, rest);
    try {
        const ElementInfo e = ReadElementInfo(Dir() / "element.bas", 1 + data[1] % 109);
        ReadIsotopes(Dir() / "izotop.bas", e);
    } catch (const Error&) {
    }
    return 0;
}
