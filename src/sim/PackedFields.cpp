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
// lowest byte of a word is the first in memory). Where the bytes equal to the reference's
// that start at `at` end: the first byte that differs, or `size`.
std::size_t EqualEnd(const unsigned char* bytes, const unsigned char* reference, std::size_t at, std::size_t size) {
    // Mostly long runs: sixteen bytes at a time first.
    for (; at + 16 <= size; at += 16) {
        const std::uint64_t x = Word(bytes + at) ^ Word(reference + at);
        const std::uint64_t y = Word(bytes + at + 8) ^ Word(reference + at + 8);
        if (x != 0) return at + (static_cast<std::size_t>(__builtin_ctzll(x)) >> 3);
        if (y != 0) return at + 8 + (static_cast<std::size_t>(__builtin_ctzll(y)) >> 3);
    }
    for (; at + 8 <= size; at += 8)
        if (const std::uint64_t x = Word(bytes + at) ^ Word(reference + at))
            return at + (static_cast<std::size_t>(__builtin_ctzll(x)) >> 3);
    while (at < size && bytes[at] == reference[at]) ++at;
    return at;
}

// Where the bytes unlike the reference's that start at `at` end: the first byte equal to
// the reference's, or `size`.
std::size_t DifferentEnd(const unsigned char* bytes, const unsigned char* reference, std::size_t at, std::size_t size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (; at + 8 <= size; at += 8) {
        const std::uint64_t x = Word(bytes + at) ^ Word(reference + at);
        // The lowest bit set marks the first zero byte of x.
        if (const std::uint64_t zeros = (x - kOnes) & ~x & kHighs)
            return at + (static_cast<std::size_t>(__builtin_ctzll(zeros)) >> 3);
    }
    while (at < size && bytes[at] != reference[at]) ++at;
    return at;
}

}  // namespace

std::size_t PackBytes(const unsigned char* bytes, const unsigned char* reference, std::size_t size, unsigned char* out) {
    // Each stretch of equal or of different bytes is found whole, then written in runs of
    // at most 128 bytes: the same runs as taking the longest run at each byte.
    unsigned char* o = out;
    for (std::size_t at = 0; at < size;) {
        const std::size_t equalEnd = EqualEnd(bytes, reference, at, size);
        for (; equalEnd - at >= kRun; at += kRun) *o++ = kRun - 1;
        if (equalEnd > at) *o++ = static_cast<unsigned char>(equalEnd - at - 1);
        at = equalEnd;
        if (at == size) break;
        // bytes[at] differs, so the stretch is at least one byte long.
        const std::size_t end = DifferentEnd(bytes, reference, at + 1, size);
        while (at < end) {
            const std::size_t run = std::min(kRun, end - at);
            *o++ = static_cast<unsigned char>(128 + run - 1);
            std::size_t i = 0;
            for (; i + 8 <= run; i += 8) {
                const std::uint64_t x = Word(bytes + at + i) ^ Word(reference + at + i);
                std::memcpy(o + i, &x, 8);
            }
            for (; i < run; ++i) o[i] = static_cast<unsigned char>(bytes[at + i] ^ reference[at + i]);
            o += run;
            at += run;
        }
    }
    return static_cast<std::size_t>(o - out);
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
        // Left unset: each record is written before it is read.
        blocks_.emplace_back(new unsigned char[std::max(kBlockBytes, n)]);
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
    starts_.Truncate(size);
}

void PackedBlocks::Clear() {
    blocks_.clear();
    used_ = 0;
    starts_.clear();
}

std::size_t PackedFields::Add(const void* field, const unsigned char* wire) {
    if (!wire) {
        wire_.clear();
        TradeApi::Wire::EncodeField(kind_, field, wire_);
        wire = reinterpret_cast<const unsigned char*>(wire_.data());
    }
    if (reference_.empty()) reference_.assign(reinterpret_cast<const char*>(wire), wireSize_);
    unsigned char packed[2 * 8192];
    std::size_t n = PackBytes(wire, reinterpret_cast<const unsigned char*>(reference_.data()), wireSize_, packed);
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
