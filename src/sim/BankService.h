// Bank-futures transfers started from the futures side: money from the bank to the
// futures account and back, and the bank balance. The broker keeps the bank's rules
// itself, whatever a request's flags (SecuPwdFlag, BankPwdFlag) say: the fund password is
// checked on every transfer and balance query; the bank password wherever the bank
// account has one and the money leaves the bank or its balance is asked, and whenever a
// request gives one. A request refused for its bank account or its amount is refused
// before any password is checked, so that such a refusal says nothing of the passwords.
// The passwords are checked off the broker's thread, paced and logged (PasswordChecks).
// No answer says a password back. The bank's answer comes as a return to the investor's
// sessions, a refused request as an error answer and an error return.
#pragma once

#include <functional>

#include "sim/FrontServer.h"
#include "sim/PasswordChecks.h"
#include "sim/TradingEngine.h"

namespace Sim {

class Account;
class BrokerCore;

// Where a request's passwords go to be checked: `then` runs on the broker's thread with the
// requesting session's peer while it is still logged in as the investor (null once it is
// not: nothing is then answered or done).
using PasswordDoor = std::function<void(PasswordCheck, std::function<void(Peer*, PasswordOutcome&)>)>;

void HandleBankRequest(BrokerCore& core, Account& account, Peer& peer, const SessionRef& session,
                       const TradeApi::Wire::DecodedFrame& frame, const PasswordDoor& door);

}  // namespace Sim
