// Writing and checking the records of the broker's data files.
#include "sim/Records.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdio>

#include "tradeapi/Wire.h"

namespace Sim {

namespace {

// The two flags sit above any accepted length, since kMaxRecordPayload is 1 << 20, so flags and
// length share one word without touching. A bound record with 100 bytes of payload has the head
// 0xC0000064 and the check word 0x3FFFFF9B.
constexpr std::uint32_t kHeadFlag = 0x80000000u;
constexpr std::uint32_t kBoundFlag = 0x40000000u;

// Reads byte by byte, low byte first, so `p` needs no alignment and the host's byte order does not
// matter. The caller makes sure that four bytes are there.
std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// Where each whole, valid frame of `size` bytes at `p` begins; false when they are not
// exactly whole frames.
bool FrameStarts(const unsigned char* p, std::size_t size, std::vector<std::size_t>& starts) {
    starts.clear();
    TradeApi::Wire::DecodedFrame f;
    std::string why;
    for (std::size_t at = 0, length = 0; at < size; at += length) {
        if (TradeApi::Wire::ParseFrame(p + at, size - at, f, length, why) != TradeApi::Wire::ParseResult::Frame)
            return false;
        starts.push_back(at);
    }
    // The end goes in as a last start, so frame i spans starts[i] to starts[i + 1] without a
    // special case for the last one.
    starts.push_back(size);
    // Empty input leaves only that end entry and is refused.
    return starts.size() > 1;
}

bool AllZero(const unsigned char* p, std::size_t size) {
    return std::all_of(p, p + size, [](unsigned char c) { return c == 0; });
}

}  // namespace

// The CRC-32 of zlib and of the gzip format, which libdeflate computes with the
// processor's carry-less multiply where it has one.
std::uint32_t Crc32(const void* data, std::size_t size) { return libdeflate_crc32(0, data, size); }

std::uint32_t RecordBinding(std::string_view belongsTo) { return Crc32(belongsTo.data(), belongsTo.size()); }

void AppendRecord(std::string& out, std::string_view frames, std::optional<std::uint32_t> binding) {
    // `out` may already hold earlier records, so the checksum has to be taken from here and not
    // from the start of the string.
    std::size_t start = out.size();
    // Nothing is checked here: the caller keeps `frames` non-empty, whole and within
    // kMaxRecordPayload, or ScanRecords will refuse the record as damage.
    std::uint32_t head = kHeadFlag | (binding ? kBoundFlag : 0) | static_cast<std::uint32_t>(frames.size());
    PutU32(out, head);
    PutU32(out, ~head);
    out.append(frames.data(), frames.size());
    if (binding) PutU32(out, *binding);
    PutU32(out, Crc32(out.data() + start, out.size() - start));
}

RecordScan ScanRecords(std::string_view data, const RecordVisitor& visit, const ScanFrom& from) {
    RecordScan scan;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();
    std::size_t at = 0;
    // A reference into the result, so whichever stop ends the scan also reports the largest
    // record, counted on from the pieces before.
    std::size_t& largest = scan.largest;
    largest = from.largest;
    scan.bound = from.bound;
    std::vector<std::size_t> starts;
    std::vector<FrameAt> frames;
    // `at` moves only once a record has been accepted, so goodBytes is where the refused record
    // begins, or the end of the data after a clean scan.
    auto stop = [&](RecordScan::End end, std::string why) {
        scan.goodBytes = at;
        scan.end = end;
        scan.why = std::move(why);
        return scan;
    };
    auto interruptedOrDamaged = [&](std::size_t extent, const std::string& why) {
        // Only the last record can be one whose write was cut short, and what such a write
        // did not reach reads as zeros: its checksum among them.
        const bool torn = at + extent >= size && ReadU32(p + at + extent - 4) == 0;
        return stop(torn ? RecordScan::End::Interrupted : RecordScan::End::Damaged, why);
    };
    while (at < size) {
        std::size_t left = size - at;
        // An interrupted write that extended the file without its bytes reads as zeros, as
        // many as it was writing; more zeros than one record is damage.
        if (AllZero(p + at, left)) {
            // With a largest record of 300 bytes, 300 zeros are an interrupted write and 301 are
            // damage. This has to come before the word is read, as a zero word would pass for an
            // older record with a bad length.
            if (left <= (largest ? largest : kTornZerosFirst))
                return stop(RecordScan::End::Interrupted, "zeros up to the end");
            return stop(RecordScan::End::Damaged, std::to_string(left) + " bytes of zeros up to the end, more than a record");
        }
        if (left < 4) return stop(RecordScan::End::Interrupted, "a record cut short");
        std::uint32_t word = ReadU32(p + at);
        std::size_t headBytes, length, extent;
        bool bound = false;
        if (word & kHeadFlag) {
            if (left < 8) return stop(RecordScan::End::Interrupted, "a record cut short");
            // The head is proved before its length is used. Otherwise a corrupted length reaching
            // past the end would be reported as a record cut short instead of damage.
            if (ReadU32(p + at + 4) != ~word) return stop(RecordScan::End::Damaged, "a damaged record head");
            bound = word & kBoundFlag;
            length = word & ~(kHeadFlag | kBoundFlag);
            if (length == 0 || length > kMaxRecordPayload) return stop(RecordScan::End::Damaged, "a bad record length");
            headBytes = 8;
        } else {
            // A record of the older form: one frame and its CRC.
            length = word;
            // The length word does not count its own four bytes, hence the header size less 4.
            if (length < TradeApi::Wire::kHeaderBytes - 4 || length > TradeApi::Wire::kMaxFrameBytes)
                return stop(RecordScan::End::Damaged, "a bad record length");
            headBytes = 0;
        }
        // In the older form the length word is part of the frame, so the payload begins at the
        // word itself. A bound record with 100 bytes of payload extends over 8 + 100 + 8 = 116
        // bytes, an older one of length 96 over 4 + 96 + 4 = 104.
        std::size_t payloadStart = headBytes ? at + headBytes : at;
        std::size_t payloadBytes = headBytes ? length : 4 + length;
        extent = (payloadStart - at) + payloadBytes + (bound ? 8 : 4);
        // Past this test the checksum and binding words lie within the data and can be read.
        if (extent > left) return stop(RecordScan::End::Interrupted, "a record cut short");
        std::uint32_t crc = ReadU32(p + at + extent - 4);
        if (Crc32(p + at, extent - 4) != crc) return interruptedOrDamaged(extent, "a record whose checksum fails");
        // Whole and intact: whose it is.
        if (bound && !from.binding)
            return stop(RecordScan::End::Damaged, "a record bound to a file of another kind");
        if (bound && ReadU32(p + at + extent - 8) != *from.binding)
            return stop(RecordScan::End::Damaged, "a record of another file (another investor's, broker's, day's or "
                                                  "data folder's)");
        if (!bound && scan.bound)
            return stop(RecordScan::End::Damaged, "a record without the binding of the records before it, so not "
                                                  "written for this file");
        if (!FrameStarts(p + payloadStart, payloadBytes, starts))
            return stop(RecordScan::End::Damaged, "a record that holds no valid frames");
        frames.clear();
        // The frames are views into `data`, while the offsets count from the start of the file:
        // with a base of 1000, the first frame of a headed record at 0 is at 1008.
        for (std::size_t i = 0; i + 1 < starts.size(); ++i)
            frames.push_back({data.substr(payloadStart + starts[i], starts[i + 1] - starts[i]),
                              from.base + payloadStart + starts[i]});
        // The visitor runs before the counts change, so a refused record is not included in them.
        // The vector is refilled for the next record.
        std::string refused = visit(frames);
        if (!refused.empty()) return stop(RecordScan::End::Damaged, std::move(refused));
        scan.bound = scan.bound || bound;
        ++scan.records;
        largest = std::max(largest, extent);
        at += extent;
    }
    return stop(RecordScan::End::Clean, "");
}

std::string WithCheck(std::string_view kind, std::string_view body) {
    // Enough for the longest line: two tabs, 20 digits, 8 hex digits, the line feed and the
    // terminating zero make 32.
    char numbers[40];
    std::snprintf(numbers, sizeof numbers, "\t%zu\t%08x\n", body.size(),
                  static_cast<unsigned>(Crc32(body.data(), body.size())));
    std::string out;
    out.reserve(kind.size() + 40 + body.size());
    out.append(kind).append(numbers).append(body);
    return out;
}

bool CheckedBody(std::string_view kind, std::string_view file, std::string_view& body, std::string& why) {
    const std::size_t lineEnd = file.find('\n');
    const std::string_view line = file.substr(0, lineEnd);
    unsigned long long bytes = 0;
    unsigned crc = 0;
    int used = 0;
    // The min keeps substr from throwing when the line is shorter than `kind`; the copy gives
    // sscanf its terminating zero.
    const std::string numbers(line.substr(std::min(line.size(), kind.size())));
    // %n is not counted in sscanf's result, so 2 means both numbers were read, and `used` must
    // then cover the rest of the line, which refuses trailing characters.
    if (lineEnd == std::string_view::npos || line.substr(0, kind.size()) != kind ||
        std::sscanf(numbers.c_str(), "\t%llu\t%8x%n", &bytes, &crc, &used) != 2 ||
        static_cast<std::size_t>(used) != numbers.size()) {
        why = "it does not begin with the check line of " + std::string(kind);
        return false;
    }
    // A view into `file`, set before the checks below, so it is to be used only when true is
    // returned.
    body = file.substr(lineEnd + 1);
    // Compared before the checksum so that `why` can tell a changed length from altered bytes.
    if (body.size() != bytes) {
        why = "it holds " + std::to_string(body.size()) + " bytes after its check line where " + std::to_string(bytes) +
              " were written";
        return false;
    }
    if (Crc32(body.data(), body.size()) != crc) {
        why = "its checksum fails";
        return false;
    }
    return true;
}

// Appends copies to `frames` without clearing it, and leaves it untouched when the bytes are
// refused, as empty data is.
bool SplitFrames(std::string_view data, std::vector<std::string>& frames) {
    std::vector<std::size_t> starts;
    if (!FrameStarts(reinterpret_cast<const unsigned char*>(data.data()), data.size(), starts)) return false;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        frames.emplace_back(data.substr(starts[i], starts[i + 1] - starts[i]));
    return true;
}

}  // namespace Sim
