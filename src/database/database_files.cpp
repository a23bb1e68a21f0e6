/*
 * Reads and writes the fixed-layout records of a three-file database. An index file of 49-byte
 * records points each substance at one 144-byte header record and at a run of records in a
 * polynomial file, whose record size the DatabaseSet sets. Little-endian helpers and the
 * Decode/Encode and Bytes/FromBytes pairs turn records into bytes and back, and they keep unused
 * bytes so a record is written back unchanged. DatabaseSet maps a database number 0..3 to a
 * directory and file names. DatabaseReader opens each file on its first read, while DatabaseWriter
 * opens all three files when it is built and then appends or rewrites. SaveSubstance drives one
 * writer for one substance, CreateEmptyDatabase makes missing files, and PlaceUserDatabase decides
 * where database 0 lives.
 */
#include "database/database_files.h"

#include "database/formula.h"

#include "database/substance.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace termika {
namespace {

    // Every integer and float in the files is little-endian whatever the host's byte order: the
    // bytes 0x34 0x12 give 0x1234.
    uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    uint32_t GetU32(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
            | (static_cast<uint32_t>(p[3]) << 24);
    }
    // Takes the four bytes as the bit pattern of a float, so GetF32 after PutF32 gives back the
    // same bits.
    float GetF32(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }
    void PutU16(uint8_t* p, uint16_t v)
    {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    void PutU32(uint8_t* p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void PutF32(uint8_t* p, float v) { PutU32(p, std::bit_cast<uint32_t>(v)); }

    // All N character bytes are copied whatever the length byte says, so bytes past the text
    // survive a decode and encode unchanged. A length above N is kept as stored and is only
    // clipped by Str.
    template <std::size_t N> ShortText<N> GetText(const uint8_t* p)
    {
        ShortText<N> t;
        t.length = p[0];
        std::memcpy(t.chars.data(), p + 1, N);
        return t;
    }
    template <std::size_t N> void PutText(uint8_t* p, const ShortText<N>& t)
    {
        p[0] = t.length;
        std::memcpy(p + 1, t.chars.data(), N);
    }

    std::string FileText(const std::filesystem::path& path) { return PathForMessage(path.string()); }

} // namespace

// Besides naming the files, this checks a database number: DatabaseSet and DatabaseReader call it
// only for its throw, before they index their own arrays.
const DatabaseInfo& Databases(int db)
{
    static const std::array<DatabaseInfo, kDatabaseCount> table = {
        DatabaseInfo { "file_1u.bas", "file_2u.bas", "file_3u.bas", W("Пользовательская") },
        DatabaseInfo { "file_1a.bas", "file_2a.bas", "file_3a.bas", W("Основная") },
        DatabaseInfo { "file_1b.bas", "file_2b.bas", "file_3b.bas", W("Дополнительная") },
        DatabaseInfo { "file_1c.bas", "file_2c.bas", "file_3c.bas", W("Доп. база") },
    };
    if (db < 0 || db >= kDatabaseCount)
        throw std::out_of_range("database number outside 0..3");
    return table[static_cast<std::size_t>(db)];
}

// SystemReason turns err into text, so the caller must pass errno before any other call can change
// it.
std::string CannotOpenMessage(const std::filesystem::path& path, int err)
{
    return W("Не могу открыть файл ") + FileText(path) + ": " + SystemReason(err);
}

// ---- records ----

IndexRec IndexRec::Decode(std::span<const uint8_t, Size> b)
{
    IndexRec r;
    // The layout is: composition at 0..11, header number at 12..13, PolyRef at 14..17, ten kept
    // bytes at 18..27, and the formula's length byte at 28 with its 20 characters at 29..48, 49
    // bytes in all.
    std::copy_n(b.data(), 12, r.Comp.data());
    r.HeaderNo = GetU16(b.data() + 12);
    // The unsigned value is cast back to signed, so a stored 0xFFFFFFFF becomes -1, for which
    // PolyCount gives 0.
    r.PolyRef = static_cast<int32_t>(GetU32(b.data() + 14));
    std::copy_n(b.data() + 18, 10, r.Unused.data());
    r.Formula = GetText<20>(b.data() + 28);
    return r;
}

void IndexRec::Encode(std::span<uint8_t, Size> b) const
{
    std::copy_n(Comp.data(), 12, b.data());
    PutU16(b.data() + 12, HeaderNo);
    PutU32(b.data() + 14, static_cast<uint32_t>(PolyRef));
    std::copy_n(Unused.data(), 10, b.data() + 18);
    PutText(b.data() + 28, Formula);
}

HeaderRec HeaderRec::Decode(std::span<const uint8_t, Size> b)
{
    HeaderRec r;
    // The layout is: Russian name at 0..45, English name at 46..91, the two floats at 92..99, and
    // 44 kept bytes at 100..143.
    r.RusName = GetText<45>(b.data());
    r.EngName = GetText<45>(b.data() + 46);
    r.StateValue1 = GetF32(b.data() + 92);
    r.StateValue2 = GetF32(b.data() + 96);
    std::copy_n(b.data() + 100, 44, r.Unused.data());
    return r;
}

void HeaderRec::Encode(std::span<uint8_t, Size> b) const
{
    PutText(b.data(), RusName);
    PutText(b.data() + 46, EngName);
    PutF32(b.data() + 92, StateValue1);
    PutF32(b.data() + 96, StateValue2);
    std::copy_n(Unused.data(), 44, b.data() + 100);
}

std::array<uint8_t, PolyRec::MemorySize> PolyRec::Bytes() const
{
    // Bytes 0..35 hold Tmin, Tmax and f1..f7. Byte 36 is the phase, which only the 37-byte disk
    // layout stores.
    std::array<uint8_t, MemorySize> b {};
    PutF32(b.data(), Tmin);
    PutF32(b.data() + 4, Tmax);
    for (std::size_t k = 0; k < 7; ++k)
        PutF32(b.data() + 8 + 4 * k, f[k]);
    b[36] = Phase;
    return b;
}

PolyRec PolyRec::FromBytes(std::span<const uint8_t, MemorySize> b)
{
    PolyRec r;
    r.Tmin = GetF32(b.data());
    r.Tmax = GetF32(b.data() + 4);
    for (std::size_t k = 0; k < 7; ++k)
        r.f[k] = GetF32(b.data() + 8 + 4 * k);
    r.Phase = b[36];
    return r;
}

void PolyRec::OverlayDisk(std::span<const uint8_t> bytes)
{
    // The current record is serialised first, so when the disk record has 36 bytes, byte 36 (the
    // phase) keeps its in-memory value. For example, a record holding Phase 3 that is read from a
    // 36-byte file still has Phase 3.
    auto image = Bytes();
    std::copy_n(bytes.data(), std::min(bytes.size(), image.size()), image.data());
    *this = FromBytes(image);
}

// ---- where the files are ----

DatabaseSet::DatabaseSet(const std::filesystem::path& dir, int rec3Size)
    : rec3Size_(rec3Size)
{
    // All four databases start in one directory; PlaceUserDatabase may later move database 0
    // elsewhere.
    dirs_.fill(dir);
}

void DatabaseSet::SetDirectory(int db, const std::filesystem::path& dir)
{
    // Called only for its out_of_range throw on a bad number, before dirs_ is indexed.
    Databases(db);
    dirs_[static_cast<std::size_t>(db)] = dir;
}

const std::filesystem::path& DatabaseSet::Directory(int db) const
{
    Databases(db);
    return dirs_[static_cast<std::size_t>(db)];
}

std::filesystem::path DatabaseSet::IndexPath(int db) const { return Directory(db) / Databases(db).IndexFile; }
std::filesystem::path DatabaseSet::HeaderPath(int db) const { return Directory(db) / Databases(db).HeaderFile; }
std::filesystem::path DatabaseSet::PolyPath(int db) const { return Directory(db) / Databases(db).PolyFile; }

bool DatabaseSet::IndexExists(int db) const
{
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(IndexPath(db), ec);
}

void DatabaseSet::CheckRec3Size() const
{
    // Only 36 and 37 pass. The message tells the user to set 36, the size of the records in the
    // files the program writes.
    if (rec3Size_ != kFileRec3Size && rec3Size_ != kPhaseRec3Size)
        throw Error(W("Размер записи полинома rec3size = ") + std::to_string(rec3Size_)
            + W(" в разделе [database] файла настроек не подходит к файлам баз данных: в них запись полинома занимает ")
            + std::to_string(kFileRec3Size) + W(" байт (37 - с байтом фазы); исправьте значение на ")
            + std::to_string(kFileRec3Size));
}

namespace {

    // With the phase byte's size, a polynomial file whose length is no whole number of records
    // was written with the usual one: read so, every polynomial would be garbage. (With the usual
    // size such a length is damage, which the reads past its end report.)
    void CheckPolyFileFits(const BinaryFile& file, int rec3Size)
    {
        const uint64_t size = file.Size();
        if (rec3Size != kFileRec3Size && size % static_cast<uint64_t>(rec3Size) != 0)
            throw Error(W("Размер записи полинома rec3size = ") + std::to_string(rec3Size)
                + W(" в разделе [database] файла настроек не подходит к файлу ") + PathForMessage(file.Path().string())
                + W(": его длина ") + std::to_string(size) + W(" байт не делится на ") + std::to_string(rec3Size)
                + W("; файлы баз данных программы записаны с rec3size = ") + std::to_string(kFileRec3Size));
    }

} // namespace

// ---- reading ----

DatabaseReader::DatabaseReader(const DatabaseSet& set, int db)
    : set_(set)
    , db_(db)
{
    // A bad database number is rejected at construction, so the later path lookups for db_ cannot
    // throw out_of_range.
    Databases(db);
}

BinaryFile& DatabaseReader::Open(BinaryFile& file, const std::filesystem::path& path)
{
    // A file that is already open is reused rather than reopened. errno is read right after the
    // failed open, before anything can change it.
    if (!file.IsOpen() && !file.Open(path, BinaryFile::Mode::Read))
        throw Error(CannotOpenMessage(path, errno));
    return file;
}

void DatabaseReader::ReadExact(BinaryFile& file, uint64_t offset, std::span<uint8_t> buffer, const char* what)
{
    // A short read, including one starting at or past the end, is reported as a damaged file at
    // that offset and is never returned as a partial record.
    if (file.ReadAt(offset, buffer) != buffer.size())
        throw Error(W("Файл ") + FileText(file.Path()) + W(" повреждён: ") + W(what) + W(" по смещению ")
            + std::to_string(offset) + W(" выходит за конец файла"));
}

IndexRec DatabaseReader::ReadIndex(int64_t position)
{
    auto& file = Open(index_, set_.IndexPath(db_));
    if (position < 0)
        throw Error(W("Недопустимая позиция записи индекса: ") + std::to_string(position));
    std::array<uint8_t, IndexRec::Size> buf;
    ReadExact(file, static_cast<uint64_t>(position), buf, "запись индекса");
    return IndexRec::Decode(buf);
}

HeaderRec DatabaseReader::ReadHeader(uint16_t headerNo)
{
    auto& file = Open(header_, set_.HeaderPath(db_));
    std::array<uint8_t, HeaderRec::Size> buf;
    // The header number is widened to 64 bits before the multiply; the largest offset is 65535 ×
    // 144 = 9437040 bytes.
    ReadExact(file, uint64_t { headerNo } * HeaderRec::Size, buf, "запись заголовка");
    return HeaderRec::Decode(buf);
}

void DatabaseReader::ReadPolys(int64_t first, int count, std::span<PolyRec> out)
{
    set_.CheckRec3Size();
    // count is checked against kMaxPolys and against the room in out before anything is read. A
    // count of 0 returns without opening the polynomial file.
    if (count < 0 || count > kMaxPolys || static_cast<std::size_t>(count) > out.size())
        throw Error(W("Недопустимое число полиномов: ") + std::to_string(count));
    if (count == 0)
        return;
    if (first < 0)
        throw Error(W("Недопустимый номер записи полинома: ") + std::to_string(first));
    // The file's length is checked against Rec3Size only on the first open; later calls rely on
    // that check.
    const bool opened = poly_.IsOpen();
    auto& file = Open(poly_, set_.PolyPath(db_));
    if (!opened)
        CheckPolyFileFits(file, set_.Rec3Size());
    const auto size = static_cast<std::size_t>(set_.Rec3Size());
    // One read covers all the records: for example, first 120, count 3 and size 36 read 108 bytes
    // from offset 4320.
    std::vector<uint8_t> buf(size * static_cast<std::size_t>(count));
    ReadExact(file, static_cast<uint64_t>(first) * size, buf, "запись полинома");
    // Each disk record overlays out[i], so with 36-byte records each entry keeps the phase byte
    // the caller put there.
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)].OverlayDisk(std::span(buf).subspan(static_cast<std::size_t>(i) * size, size));
}

// ---- writing ----

namespace {

    // Names are stored in code page 866, which lacks some characters of 1251 (dashes, quotes,
    // the euro sign): such a name would read back with other letters in their place.
    std::string NameForHeader(const std::string& name)
    {
        // The name is cut to 45 characters first, the capacity of the header's name fields, so
        // only characters that will be stored are checked.
        const std::string cut = name.substr(0, 45);
        const std::string dos = WinToDos(cut);
        const std::string back = DosToWin(dos);
        // A character that converts to 866 and back unchanged can be stored; the first one that
        // comes back different is named in the error.
        for (std::size_t i = 0; i < cut.size(); ++i)
            if (back[i] != cut[i])
                throw Error(W("Название \"") + cut + W("\" содержит символ «") + cut.substr(i, 1)
                    + W("», который нельзя сохранить в базе данных"));
        return dos;
    }

} // namespace

// Runs the same check that Append makes, so a name can be refused before any file is opened.
void CheckNameForDatabase(const std::string& name) { NameForHeader(name); }

namespace {

// Keeps the first rec3Size bytes of each 37-byte image, so with 36 the phase byte is dropped.
// rec3Size must be 36 or 37, which the writer's constructor ensures through CheckRec3Size.
std::vector<uint8_t> PolyBytes(int rec3Size, std::span<const PolyRec> polys)
{
    const auto size = static_cast<std::size_t>(rec3Size);
    std::vector<uint8_t> buf;
    buf.reserve(size * polys.size());
    for (const PolyRec& p : polys) {
        const auto image = p.Bytes();
        buf.insert(buf.end(), image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
    }
    return buf;
    }

} // namespace

DatabaseWriter::DatabaseWriter(const DatabaseSet& set, int db)
    : set_(set)
{
    // A bad record size is refused before any file is created or opened.
    set.CheckRec3Size();
    const std::filesystem::path paths[3] = { set.IndexPath(db), set.HeaderPath(db), set.PolyPath(db) };
    // A database none of whose files is there (the user database that could not be made at start,
    // its folder not writable): made now, so that a failure names its true cause (a permission, a
    // full disk) rather than a missing file.
    std::error_code ec;
    // exists is asked with an error_code, so an unreadable path counts as missing rather than
    // throwing. If any one of the files exists, nothing is created, and the missing ones then fail
    // to open below.
    if (std::none_of(std::begin(paths), std::end(paths), [&](const auto& p) { return std::filesystem::exists(p, ec); }))
        CreateEmptyDatabase(set, db);
    BinaryFile* files[3] = { &index_, &header_, &poly_ };
    // The files open in the order index, header, polynomial; the first failure throws using errno
    // from that open.
    for (int k = 0; k < 3; ++k)
        if (!files[k]->Open(paths[k], BinaryFile::Mode::ReadWrite))
            throw Error(CannotOpenMessage(paths[k], errno)); // the files opened so far close with *this
    CheckPolyFileFits(poly_, set.Rec3Size()); // nothing appended out of step with the records
}

int32_t DatabaseWriter::Append(const Composition& comp, const std::string& formula, const std::string& rusName,
    const std::string& engName, float stateValue1, float stateValue2, std::span<const PolyRec> polys)
{
    if (polys.size() > static_cast<std::size_t>(kMaxPolys))
        throw Error(W("Недопустимое число полиномов: ") + std::to_string(polys.size()));
    // Free record numbers come from file lengths: the header file's length divided by 144 is the
    // next free header record, so 288 bytes give record 2.
    const uint64_t headerNo = header_.Size() / HeaderRec::Size;
    // HeaderNo has 16 bits, so 65536 records, numbered 0..65535, is the limit.
    if (headerNo > 0xFFFF)
        throw Error(W("Файл ") + FileText(header_.Path()) + W(" переполнен: больше 65536 записей"));
    const uint64_t first = poly_.Size() / static_cast<uint64_t>(set_.Rec3Size());
    // PolyRef stores first × 10 + count in an int32, so first may be at most 214748363. Then
    // 214748363 × 10 + 9 = 2147483639 fits, while 214748364 × 10 + 9 would exceed 2147483647.
    if (first > static_cast<uint64_t>(INT32_MAX / 10 - 1))
        throw Error(W("Файл ") + FileText(poly_.Path()) + W(" переполнен"));
    // The position is rounded down to a whole record, so the stray tail of an interrupted append
    // is overwritten: an index file of 100 bytes gives position 98.
    const uint64_t position = index_.Size() / IndexRec::Size * IndexRec::Size;
    if (position > static_cast<uint64_t>(INT32_MAX))
        throw Error(W("Файл ") + FileText(index_.Path()) + W(" переполнен"));

    // Batch mode skips this scan, which reads the whole index on every append.
    if (!batch_)
        CheckFreeRecords(position, headerNo, first);

    HeaderRec header;
    header.RusName.Set(NameForHeader(rusName));
    header.EngName.Set(NameForHeader(engName));
    header.StateValue1 = stateValue1;
    header.StateValue2 = stateValue2;
    IndexRec index;
    index.Comp = comp;
    index.HeaderNo = static_cast<uint16_t>(headerNo);
    // For example, first record 120 with 3 polynomials gives PolyRef 1203.
    index.PolyRef = static_cast<int32_t>(first * 10 + polys.size());
    // The formula is cut to 20 characters. Unlike the names, it is not converted to another code
    // page.
    index.Formula.Set(formula);

    // Data first, the index record that points at it last.
    poly_.WriteAt(first * static_cast<uint64_t>(set_.Rec3Size()), PolyBytes(set_.Rec3Size(), polys));
    std::array<uint8_t, HeaderRec::Size> hbuf;
    header.Encode(hbuf);
    header_.WriteAt(headerNo * HeaderRec::Size, hbuf);
    // Outside batch mode, the polynomial and header data reach the device before the index record
    // that makes them reachable is written.
    if (!batch_) {
        poly_.Sync();
        header_.Sync();
    }
    std::array<uint8_t, IndexRec::Size> ibuf;
    index.Encode(ibuf);
    index_.WriteAt(position, ibuf);
    if (!batch_)
        index_.Sync();
    // position ≤ INT32_MAX was checked above, so this cast keeps the value.
    return static_cast<int32_t>(position);
}

void DatabaseWriter::RewritePolys(int32_t indexPos, std::span<const PolyRec> polys)
{
    std::array<uint8_t, IndexRec::Size> buf;
    // indexPos < 0 is checked first, so a negative value is never cast to unsigned. An index
    // record that is not wholly in the file counts as damage.
    if (indexPos < 0 || index_.ReadAt(static_cast<uint64_t>(indexPos), buf) != buf.size())
        throw Error(W("Файл ") + FileText(index_.Path()) + W(" повреждён: нет записи индекса по смещению ")
            + std::to_string(indexPos));
    const IndexRec rec = IndexRec::Decode(buf);
    // The rewrite must cover exactly the substance's own records, never its neighbours'.
    if (static_cast<std::size_t>(rec.PolyCount()) != polys.size())
        throw Error(W("Число полиномов вещества не совпадает с записью в базе данных ") + FileText(index_.Path()));
    // Writes over the substance's existing run of records, starting at record FirstPoly.
    poly_.WriteAt(static_cast<uint64_t>(rec.FirstPoly()) * static_cast<uint64_t>(set_.Rec3Size()),
        PolyBytes(set_.Rec3Size(), polys));
    if (!batch_)
        poly_.Sync();
}

void DatabaseWriter::CheckFreeRecords(uint64_t indexEnd, uint64_t headerNo, uint64_t firstPoly) const
{
    // A header or polynomial file cut shorter than the index refers to would hand the new
    // substance records that older substances still use.
    std::vector<uint8_t> block(4096 * IndexRec::Size);
    for (uint64_t at = 0; at < indexEnd; at += block.size()) {
        const std::size_t got = index_.ReadAt(at, block);
        // Only whole records before indexEnd are decoded; a partial tail in the last block is
        // ignored.
        for (std::size_t k = 0; k + IndexRec::Size <= got && at + k < indexEnd; k += IndexRec::Size) {
            const IndexRec rec
                = IndexRec::Decode(std::span<const uint8_t, IndexRec::Size>(block.data() + k, IndexRec::Size));
            // An existing record collides if its header number is at or past the next free one, or
            // if its polynomial run ends past the next free polynomial record. For example,
            // FirstPoly 118 with 3 polynomials ends at 121, which is past a firstPoly of 120.
            const bool header = rec.HeaderNo >= headerNo;
            const bool polys = rec.PolyCount() > 0 && static_cast<uint64_t>(rec.FirstPoly() + rec.PolyCount()) > firstPoly;
            if (header || polys)
                throw Error(W("Файл ") + FileText(header ? header_.Path() : poly_.Path()) + W(" короче, чем на него ссылается ")
                    + FileText(index_.Path()) + W(": новое вещество заняло бы запись вещества ") + rec.Formula.Str()
                    + W(". База данных повреждена и не изменена"));
        }
        // A short block means the end of the file has been reached.
        if (got < block.size())
            break;
    }
}

void DatabaseWriter::Sync()
{
    // Flushes in the same order an append writes: polynomial and header data before the index.
    poly_.Sync();
    header_.Sync();
    index_.Sync();
}

void SaveSubstance(const DatabaseSet& set, Substance& s)
{
    // PolyCount sizes the span over s.Polys below, so it is checked before any file work.
    if (s.PolyCount < 0 || s.PolyCount > kMaxPolys)
        throw Error(W("Недопустимое число полиномов: ") + std::to_string(s.PolyCount));
    // Only database 0 may be written.
    if (s.DbIndex != 0)
        throw Error(W("Записывать можно только в пользовательскую базу данных"));
    // A new substance's composition comes from its formula; a formula that is no formula is
    // refused before any file is touched.
    Composition comp = s.Comp;
    // Only the ten element bytes come from the formula. Bytes 10 and 11, the state code and the
    // spare byte, keep what s.Comp held.
    if (s.IndexPos < 0) {
        const Composition parsed = ParseFormula(s.Formula);
        std::copy(parsed.begin(), parsed.begin() + 10, comp.begin());
    }
    set.CheckRec3Size();
    // The writer lives in an optional so that only its construction sits in the try. An open
    // failure is rethrown nested under a leading message, while later errors pass through
    // unchanged.
    std::optional<DatabaseWriter> writer;
    try {
        writer.emplace(set, s.DbIndex);
    } catch (const Error&) {
        std::throw_with_nested(LeadingError(W("Работа с базой данных невозможна")));
    }
    const std::span<const PolyRec> polys(s.Polys.data(), static_cast<std::size_t>(s.PolyCount));
    // A substance already in the database keeps its index record, header and composition; only its
    // polynomials are overwritten.
    if (s.IndexPos >= 0) {
        writer->RewritePolys(s.IndexPos, polys);
        return;
    }
    const auto [v1, v2] = s.StateValues();
    // s.Comp is updated only after Append returns, so a save that throws leaves both Comp and
    // IndexPos as they were.
    s.IndexPos = writer->Append(comp, s.Formula, s.RusName, s.EngName, v1, v2, polys);
    s.Comp = comp;
}

void PlaceUserDatabase(DatabaseSet& set, const std::filesystem::path& userDir)
{
    // Only the index file decides whether database 0 stays where the other databases are.
    if (set.IndexExists(0))
        return;
    set.SetDirectory(0, userDir);
    // A creation failure is swallowed, and the directory stays switched to userDir even when
    // creation fails.
    try {
        CreateEmptyDatabase(set, 0);
    } catch (const Error&) {
    }
}

void CreateEmptyDatabase(const DatabaseSet& set, int db)
{
    // Each file is handled on its own, so existing files are left untouched and only the missing
    // ones are made.
    for (const auto& path : { set.IndexPath(db), set.HeaderPath(db), set.PolyPath(db) }) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            continue;
        // The folder's own fault (a permission, a file in its place) is the cause to report, not
        // the missing file that follows from it.
        if (!std::filesystem::create_directories(path.parent_path(), ec) && ec)
            throw Error(W("Не могу создать каталог ") + FileText(path.parent_path()) + ": " + SystemReason(ec.value()));
        // O_EXCL never truncates a file that appeared after the exists check, and EEXIST is then
        // taken as success. The 0644 mode is further narrowed by the process umask.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            throw Error(W("Не могу создать файл ") + FileText(path) + ": " + SystemReason(errno));
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace termika
