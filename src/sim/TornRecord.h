// What the bytes an interrupted write left at the end of a journal held, in words for the
// log: the orders, trades, transfers and confirmations of the whole frames among them.
#pragma once

#include <string>
#include <string_view>

namespace Sim {

// `bytes`: from where the record the write was cut in begins to the end of the file.
std::string DescribeTornRecord(std::string_view bytes);

}  // namespace Sim
