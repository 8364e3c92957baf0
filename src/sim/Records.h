// The checked records of the broker's data files. A record holds one or more whole frames
// of our wire format and is written in one piece:
//   u32 head    0x80000000 | 0x40000000 (bound) | payload bytes
//   u32 check   the bitwise complement of head
//   payload     the frames
//   u32 binding (bound records) CRC-32 of what the record belongs to: the kind of file,
//               its broker, investor and day and the data folder's identity
//   u32 crc     CRC-32 of what is before it
// so that a record of another investor's, broker's, day's or folder's file, whole and
// intact, is told from this file's own. Records written before they were bound have no
// binding word (nor the bound flag) and are still read, but not after a bound record of
// the file. Files written before records had a head hold records of one frame each: the
// frame (whose first word, its length, has the top bit clear) followed by its CRC-32;
// they are still read. A file ends cleanly after a whole record; a record that the file's end cuts
// short, a last record whose CRC fails and whose bytes end in zeros, or zeros to the end no
// longer than one record (a write that extended the file without all of its bytes) are
// what an interrupted write leaves; any other fault is damage. Whether the record an
// interrupted write leaves was acknowledged is for the reader to know (AccountStore keeps
// the count of each journal's acknowledged records).
//
// Files of text (statements, the counts of the journals) carry a check line instead:
//   <kind> TAB <bytes of the body> TAB <CRC-32 of the body, 8 hex digits> LF
// followed by the body, so that a file cut short, lengthened, altered or written for
// another kind is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sim {

std::uint32_t Crc32(const void* data, std::size_t size);

// Largest payload of one record.
constexpr std::size_t kMaxRecordPayload = 1u << 20;
// Zeros at the end of a file read as one interrupted write up to the largest record before
// them (the one being written was one like them), and up to this many bytes when no record
// is before them.
constexpr std::size_t kTornZerosFirst = 4096;

// The binding of the records of a file: the CRC-32 of what it belongs to, as its writer
// and its reader name it ("vxsim-journal", the broker, the investor, the day, the folder).
std::uint32_t RecordBinding(std::string_view belongsTo);

// Appends one record holding `frames` (one or more whole frames), bound with `binding`
// (RecordBinding) when one is given.
void AppendRecord(std::string& out, std::string_view frames, std::optional<std::uint32_t> binding = std::nullopt);

struct RecordScan {
    enum class End { Clean, Interrupted, Damaged };
    std::size_t records = 0;
    std::size_t goodBytes = 0;  // where the whole records end
    std::size_t largest = 0;    // bytes of the largest whole record
    bool bound = false;         // a bound record was read (before the data too)
    End end = End::Clean;
    std::string why;            // what is wrong at goodBytes
};

// Where a scan of a file read in pieces stands before `data`, and what it expects.
struct ScanFrom {
    std::uint64_t base = 0;   // where the data begins in its file
    std::size_t largest = 0;  // the largest record before it
    bool bound = false;       // a bound record was read before it
    // The binding the file's records carry; without it a bound record is damage.
    std::optional<std::uint32_t> binding;
};

// A frame of a record and where it begins in its file.
struct FrameAt {
    std::string_view frame;
    std::uint64_t offset;
};

// Called with the frames of each whole record, before the next record is checked: ""
// takes it, anything else says why the record is damage (the scan stops before it).
using RecordVisitor = std::function<std::string(const std::vector<FrameAt>& frames)>;

// What ends a piece as an interrupted write may be the start of the next piece's records:
// such a scan is to be made again from goodBytes with the rest of the file behind it.
RecordScan ScanRecords(std::string_view data, const RecordVisitor& visit, const ScanFrom& from = {});

// A file of text: its check line for `kind` (one line, no tab needed) and `body`.
std::string WithCheck(std::string_view kind, std::string_view body);
// The body of a file WithCheck wrote for `kind`; false with what is wrong otherwise.
bool CheckedBody(std::string_view kind, std::string_view file, std::string_view& body, std::string& why);

// Splits bytes into whole, valid frames (files of frames without records, as written
// before records had a head); false when they are not exactly that.
bool SplitFrames(std::string_view data, std::vector<std::string>& frames);

}  // namespace Sim
