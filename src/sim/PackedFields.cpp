// The packed form: the bytes XOR the reference's, as control bytes each followed by what
// they say: 0..127 stands for 1..128 zero bytes (bytes equal to the reference's),
// 128..255 for 1..128 bytes that follow as they are.
#include "sim/PackedFields.h"

#include <algorithm>
#include <cstring>

namespace Sim {

using TradeApi::Wire::FieldId;

PackedFields::PackedFields(FieldId kind)
    : kind_(kind), wireSize_(TradeApi::Wire::SchemaOf(kind) ? TradeApi::Wire::SchemaOf(kind)->wireSize : 0) {}

namespace {

constexpr std::size_t kRun = 128;

std::uint64_t Word(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The bytes of `bytes` XOR `reference` are looked at eight at a time (little-endian: the
// lowest byte of a word is the first in memory). Where a run of one kind (bytes equal to
// the reference's, or not) that starts at `at` ends, within `limit`.
std::size_t EqualRunEnd(const unsigned char* bytes, const unsigned char* reference, std::size_t at, std::size_t size,
                        std::size_t limit) {
    std::size_t end = at;
    // Mostly long runs: 32 bytes at a time first.
    for (; end + 32 <= limit; end += 32) {
        std::uint64_t x = 0;
        for (std::size_t i = 0; i < 32; i += 8) x |= Word(bytes + end + i) ^ Word(reference + end + i);
        if (x != 0) break;
    }
    while (end < limit) {
        if (end + 8 > size) {
            while (end < limit && bytes[end] == reference[end]) ++end;
            break;
        }
        const std::uint64_t x = Word(bytes + end) ^ Word(reference + end);
        if (x != 0) {
            end += static_cast<std::size_t>(__builtin_ctzll(x)) >> 3;
            break;
        }
        end += 8;
    }
    return std::min(end, limit);
}

std::size_t DifferentRunEnd(const unsigned char* bytes, const unsigned char* reference, std::size_t at, std::size_t size,
                            std::size_t limit) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    std::size_t end = at;
    while (end < limit) {
        if (end + 8 > size) {
            while (end < limit && bytes[end] != reference[end]) ++end;
            break;
        }
        const std::uint64_t x = Word(bytes + end) ^ Word(reference + end);
        // The lowest bit set marks the first zero byte of x.
        if (const std::uint64_t zeros = (x - kOnes) & ~x & kHighs) {
            end += static_cast<std::size_t>(__builtin_ctzll(zeros)) >> 3;
            break;
        }
        end += 8;
    }
    return std::min(end, limit);
}

}  // namespace

std::size_t PackBytes(const unsigned char* bytes, const unsigned char* reference, std::size_t size, unsigned char* out) {
    // At most one control byte per 128 bytes, and one per change between kinds of run.
    std::size_t n = 0;
    for (std::size_t at = 0; at < size;) {
        const std::size_t limit = std::min(size, at + kRun);
        std::size_t end = EqualRunEnd(bytes, reference, at, size, limit);
        if (end > at) {
            out[n++] = static_cast<unsigned char>(end - at - 1);
        } else {
            end = DifferentRunEnd(bytes, reference, at + 1, size, limit);
            out[n++] = static_cast<unsigned char>(128 + (end - at - 1));
            for (std::size_t i = at; i < end; ++i) out[n++] = static_cast<unsigned char>(bytes[i] ^ reference[i]);
        }
        at = end;
    }
    return n;
}

const unsigned char* UnpackBytes(const unsigned char* packed, const unsigned char* reference, std::size_t size,
                                 unsigned char* bytes) {
    const unsigned char* p = packed;
    for (std::size_t at = 0; at < size;) {
        unsigned char c = *p++;
        std::size_t run = (c & 127u) + 1;
        if (c & 128u) {
            for (std::size_t i = 0; i < run; ++i) bytes[at + i] = static_cast<unsigned char>(p[i] ^ reference[at + i]);
            p += run;
        } else {
            std::memcpy(bytes + at, reference + at, run);
        }
        at += run;
    }
    return p;
}

unsigned char* PackedBlocks::Room(std::size_t n) {
    if (blocks_.empty() || used_ + n > kBlockBytes) {
        blocks_.push_back(std::make_unique<unsigned char[]>(std::max(kBlockBytes, n)));
        used_ = 0;
    }
    starts_.push_back(static_cast<std::uint64_t>(blocks_.size() - 1) << 32 | used_);
    unsigned char* at = blocks_.back().get() + used_;
    used_ += n;
    return at;
}

const unsigned char* PackedBlocks::At(std::size_t index) const {
    std::uint64_t start = starts_[index];
    return blocks_[start >> 32].get() + (start & 0xFFFFFFFFu);
}

void PackedBlocks::Truncate(std::size_t size) {
    if (size >= starts_.size()) return;
    if (size == 0) {
        Clear();
        return;
    }
    std::uint64_t start = starts_[size];
    blocks_.resize(static_cast<std::size_t>(start >> 32) + 1);
    used_ = static_cast<std::size_t>(start & 0xFFFFFFFFu);
    starts_.resize(size);
}

void PackedBlocks::Clear() {
    blocks_.clear();
    used_ = 0;
    starts_.clear();
}

std::size_t PackedFields::Add(const void* field) {
    wire_.clear();
    TradeApi::Wire::EncodeField(kind_, field, wire_);
    if (reference_.empty()) reference_ = wire_;
    unsigned char packed[2 * 8192];
    std::size_t n = PackBytes(reinterpret_cast<unsigned char*>(&wire_[0]),
                              reinterpret_cast<const unsigned char*>(reference_.data()), wireSize_, packed);
    std::memcpy(blocks_.Room(n), packed, n);
    return blocks_.Size() - 1;
}

void PackedFields::Get(std::size_t index, void* field) const {
    unsigned char wire[8192];
    UnpackBytes(blocks_.At(index), reinterpret_cast<const unsigned char*>(reference_.data()), wireSize_, wire);
    TradeApi::Wire::DecodeField(kind_, wire, wireSize_, field);
}

void PackedFields::Truncate(std::size_t size) {
    if (size == 0) reference_.clear();
    blocks_.Truncate(size);
}

void PackedFields::Clear() {
    reference_.clear();
    blocks_.Clear();
}

}  // namespace Sim
