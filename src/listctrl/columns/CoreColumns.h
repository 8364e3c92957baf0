// The columns whose values live in the trading core rather than in the row: "撤单锁定"
// (the cancel-lock flag of the core's stored order) and "撤单次数" (cancelled ordinary
// orders of an instrument). The tables are built with the settings record, which sits
// below the core, so the core is reached through a link (InstallCoreColumnLink,
// listctrl/CoreColumnLink.h, which the first advanced list calls). Without a link the
// lock cells are empty, lock edits change nothing and the counts are 0.
#pragma once

#include <functional>
#include <string>

#include "datatype/VxOrder.h"

namespace VxDataType {
struct CVxStructQuote;
}

struct CCoreColumnLink {
    // The core's stored, writable order with this id, or null.
    std::function<VxDataType::CVxStructOrder*(VxDataType::CVxOrderUniqueID)> FindOrder;
    // Cancelled ordinary orders of the instrument.
    std::function<int(const VxDataType::CVxTypeInstrumentID&)> CancelCount;
};

// Replaces the link (an empty link disconnects). GUI thread.
void SetCoreColumnLink(CCoreColumnLink link);

// "1" or "0" for a working order (partly traded or not traded, still queued) that the
// core stores; empty for any other.
std::string GetOrderCancelLockText(const VxDataType::CVxStructOrder& order);
// Sets the stored order's lock when the text reads as 1, clears it otherwise; nothing
// when the core does not store the order.
void SetOrderCancelLockText(const VxDataType::CVxStructOrder& order, const std::string& text);
int GetQuoteCancelCount(const VxDataType::CVxStructQuote& quote);
