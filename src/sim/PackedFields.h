// Field structures of one kind kept small in memory, for the records of a day that only
// grow (finished orders, trades). Each is kept as its wire form (FieldSchema.h) less the
// bytes it shares with the first one kept (which holds the same broker, investor, day and
// most of the rest), runs of equal bytes counted instead of stored: an order takes about
// a tenth of its 576 bytes. Records are numbered from 0 in the order kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/ChunkedVector.h"
#include "tradeapi/FieldSchema.h"

namespace Sim {

// Packs `size` bytes against a reference of as many into `out` (room for 2 * size bytes),
// returning the packed length.
std::size_t PackBytes(const unsigned char* bytes, const unsigned char* reference, std::size_t size, unsigned char* out);
// Unpacks `size` bytes from `packed` against the same reference; returns where the packed
// form ended.
const unsigned char* UnpackBytes(const unsigned char* packed, const unsigned char* reference, std::size_t size,
                                 unsigned char* bytes);

// Packed records one after the other in blocks of their own, numbered from 0.
class PackedBlocks {
public:
    std::size_t Size() const { return starts_.size(); }
    // Room for the next record of at most n bytes.
    unsigned char* Room(std::size_t n);
    const unsigned char* At(std::size_t index) const;
    // Forgets the records from `size` on.
    void Truncate(std::size_t size);
    void Clear();

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::size_t used_ = 0;                // bytes used of the last block
    ChunkedVector<std::uint64_t> starts_;  // block << 32 | offset of each record
};

class PackedFields {
public:
    explicit PackedFields(TradeApi::Wire::FieldId kind);

    std::size_t Size() const { return blocks_.Size(); }
    // Keeps a structure of the kind; returns its number. `wire`, when given, is its wire
    // form (Wire::EncodeField), which the caller already had.
    std::size_t Add(const void* field, const unsigned char* wire = nullptr);
    // Fills `field` (a structure of the kind) with record `index`.
    void Get(std::size_t index, void* field) const;
    // Forgets the records from `size` on.
    void Truncate(std::size_t size);
    void Clear();

private:
    TradeApi::Wire::FieldId kind_;
    std::size_t wireSize_;
    std::string reference_;  // the wire form of the first record
    PackedBlocks blocks_;
    std::string wire_;       // room for one wire form
};

}  // namespace Sim
