// The exchanges' rules that the broker's money follows: which open lots a close takes,
// in what order, how many of its lots are charged at the close-today rate; and fees in
// whole fen.
#pragma once

#include <string>

namespace Sim {

// Which lots of a position a closing trade takes and in what order:
//   SHFE (and INE) keep today's and earlier lots apart: 平今 takes only lots opened
//   today, 平仓 and 平昨 only earlier ones (TodayOnly, EarlierOnly).
//   DCE, CZCE and CFFEX close first opened, first closed: the earlier lots, then today's,
//   whatever the offset (OldestFirst). For CFFEX real statements decided it: their 平仓
//   明细 show the oldest lot closed while a lot opened that day is still held (IM2410
//   statements of 24 September 2024, 81 closes compared one by one in a public analysis
//   of real statements); brokers describe the same ("国内四家交易所的平仓顺序统一规则为先开
//   先平").
// Within each group the lots go in the order they were opened.
enum class CloseOrder { TodayOnly, EarlierOnly, OldestFirst };

CloseOrder CloseOrderOf(const std::string& exchange, char offset);

// How many lots of a close are charged at the close-today rate:
//   SHFE and CZCE charge each lot it took by the day that lot was opened.
//   CFFEX counts close-today volume trade by trade in time order, "先平当日新开仓，再平历
//   史仓" (CFFEX's answer on how close-today volume is counted, its FAQ no. 21454): a
//   close is close-today for as many lots as the day's opens on that side that no
//   earlier close counted, whichever lots it took (CountsTheDaysOpens).
//   DCE counts its day trades (日内交易, "同一合约当日先开仓后平仓交易" in its notice on
//   iron ore fees of 10 March 2016) the same way, the day's closes matched to the day's
//   opens on that side in time order (先开先平), and charges both legs of each lot so
//   matched at its day-trade rate, which its fee notices set apart from the other
//   trades' rate (日内/非日内, e.g. 大商所发〔2020〕286号 for jm, j and eg); a broker's
//   account of the rule: an open matched by a later close is charged at the day-trade
//   rate as well, one not matched at the open rate (中银国际期货, "大商所日内交易手续费收
//   取不同于其他交易所", with worked cases). The close-today rate of a DCE product is its
//   day-trade rate (ChargesDayTradeOpens).
bool CountsTheDaysOpens(const std::string& exchange);
bool ChargesDayTradeOpens(const std::string& exchange);

// An amount of money in whole fen, halves rounded away from zero: a counter charges each
// trade's commission in whole fen, and every figure of a statement is one.
double Fen(double amount);

}  // namespace Sim
