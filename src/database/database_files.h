#pragma once
// The three-file databases: the table of databases, the record layouts of the index, header and
// polynomial files, where the files of each database live, and reading and writing of records.
// Files are untrusted input: every reader checks what it reads and fails with Error.

#include "foundation/binary_file.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace termika {

inline constexpr int kDatabaseCount = 4;
inline constexpr int kMaxPolys = 9;

struct DatabaseInfo {
    const char* IndexFile;
    const char* HeaderFile;
    const char* PolyFile;
    std::string Caption; //!< Windows-1251
};

//! The database with number 0..3 (0 is the user's own); throws std::out_of_range otherwise.
const DatabaseInfo& Databases(int db);

using DatabaseMask = std::bitset<kDatabaseCount>;

//! A short text of capacity N as stored: a length byte and N character bytes, of which the ones
//! after the length have no meaning but are kept, so records are written back byte for byte.
template <std::size_t N> struct ShortText {
    uint8_t length = 0;
    std::array<char, N> chars {};

    //! The text, its length taken as at most N.
    std::string Str() const { return std::string(chars.data(), std::min<std::size_t>(length, N)); }
    //! Sets the text, cut to N characters; the bytes after it become 0.
    void Set(std::string_view text)
    {
        chars.fill(0);
        length = static_cast<uint8_t>(std::min(text.size(), N));
        std::copy_n(text.data(), length, chars.data());
    }
    friend bool operator==(const ShortText&, const ShortText&) = default;
};

//! Composition bytes: element numbers at 0, 2, 4, 6, 8 each followed by its atom count; byte 10 is
//! the state code (1 condensed, 2 gas); byte 11 is not used.
using Composition = std::array<uint8_t, 12>;
inline constexpr uint8_t kStateCondensed = 1;
inline constexpr uint8_t kStateGas = 2;

//! 49-byte record of the index file; record k starts at byte 49·k, its position.
struct IndexRec {
    static constexpr std::size_t Size = 49;
    Composition Comp {};
    uint16_t HeaderNo = 0; //!< header record, at byte 144·HeaderNo
    int32_t PolyRef = 0; //!< 10 × first polynomial record + number of polynomials
    std::array<uint8_t, 10> Unused {};
    ShortText<20> Formula; //!< Windows-1251

    static IndexRec Decode(std::span<const uint8_t, Size> bytes);
    void Encode(std::span<uint8_t, Size> bytes) const;
    //! Number of polynomials: PolyRef mod 10, 0 for a negative PolyRef.
    int PolyCount() const { return PolyRef < 0 ? 0 : PolyRef % 10; }
    int64_t FirstPoly() const { return PolyRef / 10; }
    friend bool operator==(const IndexRec&, const IndexRec&) = default;
};

//! 144-byte record of the header file.
struct HeaderRec {
    static constexpr std::size_t Size = 144;
    ShortText<45> RusName; //!< DOS-866
    ShortText<45> EngName; //!< DOS-866 rules
    float StateValue1 = 0; //!< condensed: molar volume [cm³/mol]; gas: molecule diameter [Å]
    float StateValue2 = 0; //!< gas: characteristic temperature [K]
    std::array<uint8_t, 44> Unused {};

    static HeaderRec Decode(std::span<const uint8_t, Size> bytes);
    void Encode(std::span<uint8_t, Size> bytes) const;
    friend bool operator==(const HeaderRec&, const HeaderRec&) = default;
};

//! One temperature polynomial of Ф. In memory 37 bytes; on disk its first Rec3Size bytes.
struct PolyRec {
    static constexpr std::size_t MemorySize = 37;
    float Tmin = 0; //!< [K]
    float Tmax = 0; //!< [K]
    std::array<float, 7> f {}; //!< f1..f7 of Ф [J/(mol·K)]
    uint8_t Phase = 0; //!< 0 gas, 1..8 condensed phases, 9 the last polynomial of a condensed substance

    std::array<uint8_t, MemorySize> Bytes() const;
    static PolyRec FromBytes(std::span<const uint8_t, MemorySize> bytes);
    //! Overlays the first bytes.size() bytes of the record with a disk record; the rest keeps
    //! what it held.
    void OverlayDisk(std::span<const uint8_t> bytes);
    friend bool operator==(const PolyRec&, const PolyRec&) = default;
};

//! The size of a polynomial record in the database files the program ships and writes; 37 is the
//! layout that keeps the phase byte on disk, which a database written so needs.
inline constexpr int kFileRec3Size = 36;
inline constexpr int kPhaseRec3Size = 37;

//! Where the files of the four databases are, and the size of a polynomial record on disk.
class DatabaseSet {
public:
    //! Every database in `dir` (the current directory by default).
    explicit DatabaseSet(const std::filesystem::path& dir = ".", int rec3Size = 36);

    void SetDirectory(int db, const std::filesystem::path& dir);
    const std::filesystem::path& Directory(int db) const;
    std::filesystem::path IndexPath(int db) const;
    std::filesystem::path HeaderPath(int db) const;
    std::filesystem::path PolyPath(int db) const;
    bool IndexExists(int db) const;

    int Rec3Size() const { return rec3Size_; }
    void SetRec3Size(int size) { rec3Size_ = size; }
    //! Throws Error when Rec3Size is neither record layout (36, or 37 with the phase byte): any
    //! other would read every polynomial shifted, garbage taken for data. Each database's
    //! polynomial file is checked against it too when it is opened (its length a multiple of it).
    void CheckRec3Size() const;

private:
    std::array<std::filesystem::path, kDatabaseCount> dirs_;
    int rec3Size_;
};

//! The files of one database opened for reading, each on first use, for the span of one search
//! or one load, and closed on every path.
class DatabaseReader {
public:
    DatabaseReader(const DatabaseSet& set, int db);
    int Database() const { return db_; }
    const DatabaseSet& Set() const { return set_; }

    //! The index record at a byte position; throws Error when the record is not whole in the file.
    IndexRec ReadIndex(int64_t position);
    HeaderRec ReadHeader(uint16_t headerNo);
    //! Reads `count` polynomial records starting at record `first` into out[0..count), each
    //! overlaying the in-memory record.
    void ReadPolys(int64_t first, int count, std::span<PolyRec> out);

private:
    BinaryFile& Open(BinaryFile& file, const std::filesystem::path& path);
    void ReadExact(BinaryFile& file, uint64_t offset, std::span<uint8_t> buffer, const char* what);

    const DatabaseSet& set_;
    int db_;
    BinaryFile index_, header_, poly_;
};

//! The three files of one database opened for writing, with nobody else reading or writing them,
//! for one save or one import; closed on every path.
class DatabaseWriter {
public:
    //! Throws Error "Не могу открыть файл " + name for the first file that cannot be opened.
    DatabaseWriter(const DatabaseSet& set, int db);

    //! Appends a substance: polynomial records, then the header, then the index record, so an
    //! interrupted append leaves at most unused bytes. Names are Windows-1251 and stored in code
    //! page 866; a name that code page cannot hold is refused. Returns the index position.
    int32_t Append(const Composition& comp, const std::string& formula, const std::string& rusName,
        const std::string& engName, float stateValue1, float stateValue2, std::span<const PolyRec> polys);
    //! Overwrites the polynomial records of the substance whose index record is at `indexPos`;
    //! their number must be the one the index record gives.
    void RewritePolys(int32_t indexPos, std::span<const PolyRec> polys);
    //! Flushes the three files to the device.
    void Sync();
    //! In batch mode (a new database being written) an append does not wait for the device.
    void SetBatch(bool batch) { batch_ = batch; }

private:
    //! Throws Error when an index record before `indexEnd` uses header record `headerNo` or a
    //! polynomial record from `firstPoly` on.
    void CheckFreeRecords(uint64_t indexEnd, uint64_t headerNo, uint64_t firstPoly) const;
    const DatabaseSet& set_;
    BinaryFile index_, header_, poly_;
    bool batch_ = false;
};

class Substance;

//! Writes a substance to the three files of its database. A substance read from the database
//! (IndexPos ≥ 0) has its polynomial records rewritten in place; a new one (IndexPos < 0) is
//! appended: polynomials, then header, then index record last, so an interrupted save leaves at
//! most unused bytes, and its IndexPos becomes the new record's position. Throws Error
//! "Работа с базой данных невозможна" (with the cause nested) when a file cannot be opened.
void SaveSubstance(const DatabaseSet& set, Substance& s);

//! Creates the three files of a database that are missing, empty (the user's database on first use).
void CreateEmptyDatabase(const DatabaseSet& set, int db);

//! Database 0 is used where the other databases are when its files are there; otherwise it lives
//! in the user's folder, created empty on first use. A folder that cannot be written leaves it
//! missing, which a search that asks for it reports.
void PlaceUserDatabase(DatabaseSet& set, const std::filesystem::path& userDir);

//! Throws Error naming the character when a substance's name (its first 45 characters) holds one
//! that the header file's code page cannot store.
void CheckNameForDatabase(const std::string& name);

//! The message of a file that cannot be opened: "Не могу открыть файл " + the file's path, and
//! the reason of `err` (an errno value).
std::string CannotOpenMessage(const std::filesystem::path& path, int err);

} // namespace termika
