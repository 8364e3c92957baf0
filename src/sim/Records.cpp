// Writing and checking the records of the broker's data files.
#include "sim/Records.h"

#include <array>

#include "tradeapi/Wire.h"

namespace Sim {

namespace {

using TradeApi::Wire::FrameDecoder;

constexpr std::uint32_t kHeadFlag = 0x80000000u;

std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

bool SplitFramesAt(const unsigned char* p, std::size_t size, std::vector<std::string>& frames) {
    std::size_t at = 0;
    std::vector<std::string> found;
    while (at < size) {
        if (size - at < 4) return false;
        std::size_t length = ReadU32(p + at);
        if (length > TradeApi::Wire::kMaxFrameBytes || size - at - 4 < length) return false;
        FrameDecoder d;
        d.Feed(p + at, 4 + length);
        TradeApi::Wire::DecodedFrame f;
        if (d.Next(f) != FrameDecoder::Result::Frame || d.Next(f) != FrameDecoder::Result::NeedMore) return false;
        found.emplace_back(reinterpret_cast<const char*>(p + at), 4 + length);
        at += 4 + length;
    }
    if (found.empty()) return false;
    for (auto& f : found) frames.push_back(std::move(f));
    return true;
}

bool AllZero(const unsigned char* p, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void AppendRecord(std::string& out, std::string_view frames) {
    std::size_t start = out.size();
    std::uint32_t head = kHeadFlag | static_cast<std::uint32_t>(frames.size());
    PutU32(out, head);
    PutU32(out, ~head);
    out.append(frames.data(), frames.size());
    PutU32(out, Crc32(out.data() + start, out.size() - start));
}

RecordScan ScanRecords(std::string_view data) {
    RecordScan scan;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();
    std::size_t at = 0;
    auto stop = [&](RecordScan::End end, std::string why) {
        scan.goodBytes = at;
        scan.end = end;
        scan.why = std::move(why);
        return scan;
    };
    auto interruptedOrDamaged = [&](std::size_t extent, const std::string& why) {
        // Only the last record can be one whose write was cut short.
        return stop(at + extent >= size ? RecordScan::End::Interrupted : RecordScan::End::Damaged, why);
    };
    while (at < size) {
        std::size_t left = size - at;
        // An interrupted write that extended the file without its bytes reads as zeros.
        if (AllZero(p + at, left)) return stop(RecordScan::End::Interrupted, "zeros up to the end");
        if (left < 4) return stop(RecordScan::End::Interrupted, "a record cut short");
        std::uint32_t word = ReadU32(p + at);
        std::size_t headBytes, length, extent;
        if (word & kHeadFlag) {
            if (left < 8) return stop(RecordScan::End::Interrupted, "a record cut short");
            if (ReadU32(p + at + 4) != ~word) return stop(RecordScan::End::Damaged, "a damaged record head");
            length = word & ~kHeadFlag;
            if (length == 0 || length > kMaxRecordPayload) return stop(RecordScan::End::Damaged, "a bad record length");
            headBytes = 8;
        } else {
            // A record of the older form: one frame and its CRC.
            length = word;
            if (length < TradeApi::Wire::kHeaderBytes - 4 || length > TradeApi::Wire::kMaxFrameBytes)
                return stop(RecordScan::End::Damaged, "a bad record length");
            headBytes = 0;
        }
        std::size_t payloadStart = headBytes ? at + headBytes : at;
        std::size_t payloadBytes = headBytes ? length : 4 + length;
        extent = (payloadStart - at) + payloadBytes + 4;
        if (extent > left) return stop(RecordScan::End::Interrupted, "a record cut short");
        std::uint32_t crc = ReadU32(p + at + extent - 4);
        if (Crc32(p + at, extent - 4) != crc) return interruptedOrDamaged(extent, "a record whose checksum fails");
        std::vector<std::string> frames;
        if (!SplitFramesAt(p + payloadStart, payloadBytes, frames))
            return stop(RecordScan::End::Damaged, "a record that holds no valid frames");
        for (auto& f : frames) scan.frames.push_back(std::move(f));
        ++scan.records;
        at += extent;
    }
    return stop(RecordScan::End::Clean, "");
}

bool SplitFrames(std::string_view data, std::vector<std::string>& frames) {
    return SplitFramesAt(reinterpret_cast<const unsigned char*>(data.data()), data.size(), frames);
}

}  // namespace Sim
