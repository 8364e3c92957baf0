// What became of the local orders a session left waiting or going out when it ended
// otherwise than by the trader's quit: judged at the next log-in by the broker's orders
// of the day, which carry each local order's mark. Its lots found there were sent (the
// broker has them: the trader sees what became of them); the lots not found were not and
// never will be (nothing is sent again by itself), also those of an order cut into pieces
// whose first pieces reached the broker; gone out on another trading day, the day's orders
// cannot say whether it was sent; a line of the file that could not be read is told as it
// stands.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxOrder.h"
#include "views/logic/LocalOrderKeeper.h"

struct CLostLocalOrder {
    enum class Verdict { NotSent, Sent, OtherDay, Damaged };
    CKeptLocalOrder order;
    Verdict verdict = Verdict::NotSent;
    // Of a sent one: each of its orders at the broker ("委托 12 1手 未成交").
    std::vector<std::string> atTheBroker;
    // Of a sent one: the lots it asked for that the broker does not hold (0 when it holds
    // them all, or the description names no lots).
    double lotsNotSent = 0;
};

// `dayOrders` are the orders of the trading day `tradingDay` ("20261214") the terminal
// loaded at the log-in.
std::vector<CLostLocalOrder> JudgeLostOrders(const std::vector<CKeptLocalOrder>& lost,
                                             const std::vector<const VxDataType::CVxStructOrder*>& dayOrders,
                                             const std::string& tradingDay);

// The message telling them, a part for each verdict; `setAsideAs` names where a file with
// lines that could not be read was kept (empty when none was). Its title in `title`.
std::string LostOrdersMessage(const std::vector<CLostLocalOrder>& judged, const std::string& setAsideAs,
                              std::string& title);
// The log line of one.
std::string LostOrderLogLine(const CLostLocalOrder& judged);
