// The checked records of the broker's data files. A record holds one or more whole frames
// of our wire format and is written in one piece:
//   u32 head    0x80000000 | payload bytes
//   u32 check   the bitwise complement of head
//   payload     the frames
//   u32 crc     CRC-32 of head, check and payload
// Files written before records had a head hold records of one frame each: the frame
// (whose first word, its length, has the top bit clear) followed by its CRC-32; they are
// still read. A file ends cleanly after a whole record; a record that the file's end cuts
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

// Appends one record holding `frames` (one or more whole frames).
void AppendRecord(std::string& out, std::string_view frames);

struct RecordScan {
    enum class End { Clean, Interrupted, Damaged };
    std::size_t records = 0;
    std::size_t goodBytes = 0;  // where the whole records end
    std::size_t largest = 0;    // bytes of the largest whole record
    End end = End::Clean;
    std::string why;            // what is wrong at goodBytes
};

// Called with each frame of a whole record and where it begins in the data, before the
// next record is checked.
using FrameVisitor = std::function<void(std::string_view frame, std::size_t offset)>;

// `largestBefore`: the largest record before `data` (a file read in pieces). What ends a
// piece as an interrupted write may be the start of the next piece's records: such a scan
// is to be made again from goodBytes with the rest of the file behind it.
RecordScan ScanRecords(std::string_view data, const FrameVisitor& visit, std::size_t largestBefore = 0);

// A file of text: its check line for `kind` (one line, no tab needed) and `body`.
std::string WithCheck(std::string_view kind, std::string_view body);
// The body of a file WithCheck wrote for `kind`; false with what is wrong otherwise.
bool CheckedBody(std::string_view kind, std::string_view file, std::string_view& body, std::string& why);

// Splits bytes into whole, valid frames (files of frames without records, as written
// before records had a head); false when they are not exactly that.
bool SplitFrames(std::string_view data, std::vector<std::string>& frames);

}  // namespace Sim
