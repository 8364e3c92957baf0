// The settlement statement of a trading day as today's counters print it, in Chinese and
// English: the header (client, trading day, creation date), the account summary
// ("资金状况"), the day's transfers ("出入金明细"), the day's trades ("成交记录"), the lots
// closed ("平仓明细"), the lots delivered ("交割明细"), the open lots ("持仓明细") and the
// positions ("持仓汇总"), as text tables with "|" between the columns. UTF-8 here; the broker sends and keeps it in GBK.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "sim/Account.h"
#include "sim/SimConfig.h"

namespace Sim {

using PriceMap = std::unordered_map<std::string, double>;

// The statement of the account's current day, valued at the settlement prices and made
// on the calendar day `created` (YYYYMMDD).
std::string DailyStatement(const SimConfig& config, const Account& account, const Universe& universe,
                           const PriceMap& settlement, const std::string& created);
// The statement of the day an account was opened with its first deposit.
std::string OpeningStatement(const SimConfig& config, const Account& account, const std::string& day,
                             const std::string& created);
// The balance at the end of the account's current day (the next day's start).
double SettledBalance(const Account& account, const Universe& universe, const PriceMap& settlement);

// What the broker reads back of a statement it made (UTF-8): whether it is whole (it ends
// with the line every statement ends with), and the closing balance it prints ("期末结存");
// false when it prints none.
bool StatementIsWhole(std::string_view utf8);
bool ClosingBalanceOf(std::string_view utf8, double& balance);
// Whether it is the statement of the day an account was opened (OpeningStatement).
bool IsOpeningStatement(std::string_view utf8);

}  // namespace Sim
