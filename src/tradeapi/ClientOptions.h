// Process-wide settings of the client library: the flow control of orders, how long it
// waits before it connects again after a front was lost or could not be reached, where
// it writes its log lines (malformed frames, dropped connections) and what runs when the
// frames of one read were handed over. Set them before creating API objects.
#pragma once

#include <functional>
#include <string>

namespace TradeApi {

// How many orders a trader API object may have waiting for the front's first answer, and
// how many orders and cancels it may send in any one second (0: no limit). Beyond them the
// request call returns kTooManyPending (-2) or kTooManyPerSecond (-3) and sends nothing,
// as a vendor's API and a counter's flow control refuse them. The default of six a second
// is the orders-and-requests flux a counter's trading front is commonly set to (the
// counter's API manual, "报单流控、查询流控和会话数控制": FTDMaxCommFlux, six a second in its
// example), and six orders in flight are what that rate lets out in a second. Read when an
// API object is created.
struct RequestLimits {
    int ordersInFlight = 6;
    int perSecond = 6;
};
void SetRequestLimits(RequestLimits limits);
RequestLimits GetRequestLimits();

// Default 1000 ms; values below 10 ms count as 10 ms.
void SetReconnectDelay(int milliseconds);
int ReconnectDelay();

// The default handler writes each line to standard error. An empty handler restores it.
using LogHandler = std::function<void(const std::string& line)>;
void SetLogHandler(LogHandler handler);
void Log(const std::string& line);

// The frames of one read from a front (a burst of quotes, say) reach the spi one after
// another on the API's thread. While they do, DeliveringRead() is true on that thread,
// and once the last was handed over (or the connection dropped meanwhile) the read-end
// handler runs there: a receiver that hands callbacks to another thread can wake it once
// for the read instead of at the first of them. None by default.
using ReadEndHandler = void (*)();
void SetReadEndHandler(ReadEndHandler handler);
bool DeliveringRead();

// Marks the calling thread as delivering one read's frames while it lives, and runs the
// read-end handler when it ends.
class ReadDelivery {
public:
    ReadDelivery();
    ~ReadDelivery();
    ReadDelivery(const ReadDelivery&) = delete;
    ReadDelivery& operator=(const ReadDelivery&) = delete;
};

}  // namespace TradeApi
