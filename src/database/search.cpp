/*
 * Searches the index files by chosen elements, either as a preview listing formulas or as a full
 * search that loads each matching substance into a SubstanceList. Both walk the chosen databases
 * in number order through ScanChecked. ScanChecked reads the index in blocks, skips records whose
 * state is neither condensed nor gas or that hold an unchosen element, and calls back with each
 * record and its byte offset. A failure while scanning becomes the search's error with its cause
 * nested. An index that cannot be opened gives that message alone.
 */
#include "database/search.h"

#include "foundation/binary_file.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <exception>
#include <vector>

namespace termika {
namespace {

    std::string AccessErrorMessage(const DatabaseSet& set, int db, int err = 0)
    {
        // EWOULDBLOCK from opening the index gets its own busy-database message rather than the
        // generic file message.
        if (err == EWOULDBLOCK)
            return W("База данных ") + PathForMessage(set.IndexPath(db).string())
                + W(" занята: в неё пишет другая программа. Повторите позже");
        return FileAccessMessage(set.IndexPath(db), err);
    }

    //! The index file itself cannot be read: the search's message alone, with no cause of its own.
    struct IndexUnavailable : Error {
        using Error::Error;
    };

    // Walks the index file of one database and hands on every matching record of state 1 or 2
    // with its position; stops at the last whole record.
    template <class OnRecord>
    void ScanDatabase(const DatabaseSet& set, int db, const ElementSet& selection, OnRecord&& onRecord)
    {
        BinaryFile index;
        if (!index.Open(set.IndexPath(db), BinaryFile::Mode::Read))
            throw IndexUnavailable(AccessErrorMessage(set, db, errno));
        // The file is read 4096 records at a time; `position` carries the offset of the next
        // record across blocks.
        constexpr std::size_t kBlockRecords = 4096;
        std::vector<uint8_t> block(kBlockRecords * IndexRec::Size);
        uint64_t position = 0;
        for (;;) {
            // A trailing partial record is not counted. When a read returns less than a full
            // block, the loop ends after that block; a file of exactly one full block ends on the
            // next read, which returns 0.
            const std::size_t got = index.ReadAt(position, block);
            const std::size_t records = got / IndexRec::Size;
            for (std::size_t k = 0; k < records; ++k, position += IndexRec::Size) {
                const std::span<const uint8_t, IndexRec::Size> bytes(block.data() + k * IndexRec::Size, IndexRec::Size);
                // The state is read from byte 10 of the raw record, so records of other states are
                // skipped without being decoded.
                const uint8_t state = bytes[10];
                if (state != kStateCondensed && state != kStateGas)
                    continue;
                const IndexRec rec = IndexRec::Decode(bytes);
                if (!MatchesSelection(rec, selection))
                    continue;
                // The offset is passed on as int32_t, so an offset above INT32_MAX is refused
                // instead of truncated.
                if (position > static_cast<uint64_t>(INT32_MAX))
                    throw Error(W("Файл ") + PathForMessage(set.IndexPath(db).string()) + W(" слишком велик"));
                onRecord(rec, static_cast<int32_t>(position));
            }
            if (got < block.size())
                break;
        }
    }

    // Runs the scan of one database; any failure becomes the search's error with the cause nested.
    template <class OnRecord>
    void ScanChecked(const DatabaseSet& set, int db, const ElementSet& selection, OnRecord&& onRecord)
    {
        try {
            ScanDatabase(set, db, selection, onRecord);
        } catch (const IndexUnavailable&) {
            throw;
        } catch (const Error&) {
            std::throw_with_nested(Error(AccessErrorMessage(set, db)));
        }
    }

} // namespace

ElementSet SelectionFromText(std::string_view selectedElements)
{
    ElementSet set;
    // Each byte's code is an element number; codes 0 and above 109 are ignored, and unsigned char
    // keeps bytes of 128 and above out of range.
    for (unsigned char c : selectedElements)
        if (c >= 1 && c <= 109)
            set.set(c);
    return set;
}

std::string SelectionToText(const ElementSet& selection)
{
    std::string text;
    for (int n = 1; n <= 109; ++n)
        if (selection.test(static_cast<std::size_t>(n)))
            text += static_cast<char>(n);
    return text;
}

bool MatchesSelection(const IndexRec& rec, const ElementSet& selection)
{
    // Elements sit at the even positions 0..8. A zero element ends the composition, and the
    // elements before it decide: {8,2,0,…} needs only oxygen chosen.
    for (std::size_t k = 0; k < 10; k += 2) {
        const uint8_t element = rec.Comp[k];
        if (element == 0)
            return true;
        // The bounds check comes first because bitset::test throws for an element number of 110 or
        // more.
        if (element >= selection.size() || !selection.test(element))
            return false;
    }
    return true;
}

std::vector<PreviewRow> PreviewSearch(const DatabaseSet& set, const ElementSet& selection, DatabaseMask databases)
{
    std::vector<PreviewRow> rows;
    PreviewSearch(set, selection, databases, rows);
    return rows;
}

void PreviewSearch(
    const DatabaseSet& set, const ElementSet& selection, DatabaseMask databases, std::vector<PreviewRow>& rows)
{
    // Rows are cleared once, so rows from databases scanned before a failing one stay.
    rows.clear();
    for (int db = 0; db < kDatabaseCount; ++db) {
        if (!databases.test(static_cast<std::size_t>(db)))
            continue;
        const std::string& caption = Databases(db).Caption;
        ScanChecked(set, db, selection, [&](const IndexRec& rec, int32_t) {
            // Number is the running count across all databases: rows.size() + 1 before the push.
            rows.push_back({ static_cast<int>(rows.size()) + 1, rec.Formula.Str(), caption });
        });
    }
}

void SearchSubstances(const DatabaseSet& set, const ElementSet& selection, DatabaseMask databases, SubstanceList& list)
{
    // A failure later on leaves the substances of the databases already scanned in the list.
    list.ClearSubstances();
    for (int db = 0; db < kDatabaseCount; ++db) {
        if (!databases.test(static_cast<std::size_t>(db)))
            continue;
        // One reader per database is shared by every substance loaded from it.
        DatabaseReader reader(set, db);
        ScanChecked(set, db, selection, [&](const IndexRec& rec, int32_t position) {
            std::unique_ptr<Substance> s;
            // This is the state byte that the scan already limited to gas or condensed.
            if (rec.Comp[10] == kStateGas)
                s = std::make_unique<GasSubstance>();
            else
                s = std::make_unique<CondSubstance>();
            s->DbIndex = static_cast<uint8_t>(db);
            try {
                s->Load(reader, position);
            } catch (const Error&) {
                // Which substance could not be read, beside what was wrong with it.
                std::throw_with_nested(Error(W("Не читается вещество ") + rec.Formula.Str() + W(" (запись индекса ")
                    + std::to_string(position / static_cast<int32_t>(IndexRec::Size) + 1) + ")"));
            }
            list.Add(std::move(s));
        });
    }
    // The error is also raised when no database was chosen at all.
    if (list.Count() == 0)
        throw Error(W("Для указанных элементов информация в базе данных не найдена"));
}

} // namespace termika
