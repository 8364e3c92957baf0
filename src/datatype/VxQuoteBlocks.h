// The quotes of a long answer (a quote of every instrument) in blocks of a few dozen:
// a reader that keeps what it needs empties each block as it goes, so the answer is
// never held whole beside what is made of it, and each block's memory serves what comes
// next.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "datatype/VxMarket.h"

namespace VxDataType {

using CVxQuoteBlock = std::vector<CVxStructQuote>;
using CVxQuoteBlocks = std::vector<std::shared_ptr<CVxQuoteBlock>>;

// Quotes in a block: small enough to be taken from the heap's free space (where the
// answer's records were), not from memory mapped for it alone.
constexpr std::size_t kQuotesPerBlock = 64;

}  // namespace VxDataType
