// What the book of parked and conditional orders needs of its surroundings: the rows it
// keeps (the pane's list is their only store), the trading core, and the order service.
// The pane implements it over its list, the core's services and the order road; tests
// implement it over plain containers. No Qt here.
#pragma once

#include <set>
#include <string>

#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"

class IParkedOrderHost {
public:
    virtual ~IParkedOrderHost() = default;

    // ---- the rows, in storage order, whatever filter the pane shows

    virtual int GetRowCount() const = 0;
    virtual const VxDataType::CVxStructOrder& GetRow(int index) const = 0;
    // Overwrites the row with the order's unique id in place, or appends the order.
    virtual void UpsertRow(const VxDataType::CVxStructOrder& row) = 0;
    virtual void DeleteRow(const VxDataType::CVxOrderUniqueID& id) = 0;

    // ---- the trading core

    // The core's live orders a descriptor names.
    virtual void SelectOrders(const VxDataType::CVxDescriptorOrderAlive& descriptor,
                              std::set<VxDataType::CVxStructOrder*>& orders) = 0;
    // The core's instrument record, or null for an instrument it does not list.
    virtual const VxDataType::CVxStructInstrument* FindInstrument(const VxDataType::CVxTypeInstrumentID& id) = 0;
    // The core's live quote of the instrument, or null before its first quote.
    virtual VxDataType::CVxStructQuote* FindQuote(const VxDataType::CVxTypeInstrumentID& id) = 0;
    // The first id of a fresh order group (group × 0x4000 + 1).
    virtual VxDataType::CVxOrderUniqueID NewGroupOrderID() = 0;
    // The core's wall clock, with milliseconds.
    virtual VxDataType::CVxTypeDateTime Now() = 0;
    // The trading day the core loaded ("20261214"), empty before a log-in.
    virtual std::string TradingDay() = 0;
    // The core's price type, time condition and price of a market order, into the order.
    virtual void PrepareMarketPrice(VxDataType::CVxStructOrder& order) = 0;
    // Hands a server conditional order to the core: "CreateOrder", then
    // "ReqOrderActionInTurn" (insert) when an order came back.
    virtual void SubmitServerOrder(const VxDataType::CVxStructOrder& order) = 0;
    // Orders can go out now: the trading front is logged in, the day's statement is
    // confirmed and the day is loaded.
    virtual bool IsTradingReady() = 0;
    // While trading is not ready: what it waits for and when armed rows go out
    // ("交易服务器连接中断, 连接恢复后发出").
    virtual std::string TradingWait() = 0;
    // An order or cancel came back refused without having reached a logged-in session
    // whose statement is confirmed (the API did not send it, or the broker waits for the
    // statement's confirmation): nothing of it happened, and it may go out again later.
    // A refusal for the statement, or for a lost session, makes trading not ready until
    // the statement is confirmed, or the next log-in.
    virtual bool NeverReachedTrading(const VxDataType::CVxStructOrder& refused) = 0;

    // ---- the order service

    // "PrepareMakeOrder" with the row's instrument, direction, offset, descriptors and
    // hedge flag: fills the pack with inserts, or leaves its error text.
    virtual void PrepareMakeOrder(VxDataType::CVxOrderActionPack& pack, const VxDataType::CVxStructOrder& row) = 0;
    // Hands a pack to an order channel; packAction 0 sends every request at once, 1 one
    // after another, each once the one before was accepted. False when the pack did not
    // go out (the order service refused it and said why, or its confirmation was declined).
    virtual bool MakeOrderPack(VxDataType::CVxOrderActionPack& pack, const std::string& description, bool* confirm,
                               int packAction) = 0;

    // Tells the user (message box titled "错误") and the log that something failed.
    virtual void ReportError(const std::string& text) = 0;
    // Tells the user in a message box that a row waits in the pane to be sent again.
    virtual void ReportWaiting(const std::string& text) = 0;
    // Tells the log (the event log and the status bar) what happened to a row.
    virtual void LogEvent(const std::string& text) = 0;
    // Gives the waiting and outgoing local orders to the file now (a row is about to go
    // out, or the requests of one had their answers).
    virtual void KeepRows() = 0;
    // Whether what KeepRows last gave the file is on disk, or will not be soon (its write
    // failed, was given up, or is late; the trader is told then which orders are not
    // recorded). The requests of a row going out wait until then, so that a crash after
    // they left finds the row in the file.
    virtual bool RowsRecorded() = 0;
};
