// The exchanges' rules that the broker's money follows: which open lots a close takes,
// in what order, and at which rate; and fees in whole fen.
#pragma once

#include <string>

namespace Sim {

// Which lots of a position a closing trade takes and in what order:
//   SHFE (and INE) keep today's and earlier lots apart: 平今 takes only lots opened
//   today, 平仓 and 平昨 only earlier ones (TodayOnly, EarlierOnly).
//   CFFEX counts its close-today volume trade by trade in time order, "先平当日新开仓，
//   再平历史仓": whatever the offset, a close takes the lots opened that day first, then
//   the earlier ones (TodayFirst).
//   DCE and CZCE close first opened, first closed: the earlier lots, then today's, whatever
//   the offset (OldestFirst).
// Within each group the lots go in the order they were opened. A lot opened today is
// charged at the close-today rate, an earlier one at the close rate, on every exchange.
enum class CloseOrder { TodayOnly, EarlierOnly, TodayFirst, OldestFirst };

CloseOrder CloseOrderOf(const std::string& exchange, char offset);

// An amount of money in whole fen, halves rounded away from zero: a counter charges each
// trade's commission in whole fen, and every figure of a statement is one.
double Fen(double amount);

}  // namespace Sim
