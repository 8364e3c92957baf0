// The trading front's queries: each is answered with its list of fields (orders, trades,
// positions, details at start of day and now, funds, investor, instruments, rates,
// quotes, statements, notices, banks, transfers, broker parameters, monitoring key).
#pragma once

#include "sim/FrontServer.h"

namespace Sim {

class Account;
class BrokerCore;

// False when the frame is no query this front knows.
bool AnswerQuery(BrokerCore& core, Account& account, Peer& peer, const TradeApi::Wire::DecodedFrame& frame);

}  // namespace Sim
