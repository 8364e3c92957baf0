// The cancel-lock and cancel-count cells, read from and written to the trading core
// through the installed link.
#include "listctrl/columns/CoreColumns.h"

#include "datatype/VxMarket.h"

namespace {

CCoreColumnLink& Link() {
    static CCoreColumnLink link;
    return link;
}

VxDataType::CVxStructOrder* FindStoredOrder(const VxDataType::CVxStructOrder& order) {
    return Link().FindOrder ? Link().FindOrder(order.UniqueID) : nullptr;
}

}  // namespace

void SetCoreColumnLink(CCoreColumnLink link) { Link() = std::move(link); }

std::string GetOrderCancelLockText(const VxDataType::CVxStructOrder& order) {
    using Status = VxDataType::CVxEnumOrderStatus;
    if (order.OrderStatus.code != Status::PartTraded && order.OrderStatus.code != Status::NoTrade) return std::string();
    const VxDataType::CVxStructOrder* stored = FindStoredOrder(order);
    if (!stored) return std::string();
    return stored->CancelLock ? "1" : "0";
}

void SetOrderCancelLockText(const VxDataType::CVxStructOrder& order, const std::string& text) {
    VxDataType::CVxStructOrder* stored = FindStoredOrder(order);
    // Only a text that reads as the number 1 sets the lock (as a numeric flag read).
    if (stored) stored->CancelLock = VxDataType::TextToInt(text) == 1;
}

int GetQuoteCancelCount(const VxDataType::CVxStructQuote& quote) {
    return Link().CancelCount ? Link().CancelCount(quote.InstrumentID) : 0;
}
