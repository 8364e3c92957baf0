// Bank-futures transfers started from the futures side: money from the bank to the
// futures account and back, and the bank balance. Checks the registered bank account,
// the passwords the request asks to check and the amount; the bank's answer comes as
// a return to the investor's sessions, a refused request as an error answer.
#pragma once

#include "sim/FrontServer.h"
#include "sim/TradingEngine.h"

namespace Sim {

class Account;
class BrokerCore;

void HandleBankRequest(BrokerCore& core, Account& account, Peer& peer, const SessionRef& session,
                       const TradeApi::Wire::DecodedFrame& frame);

}  // namespace Sim
