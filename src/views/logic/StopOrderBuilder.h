// The stop-loss and take-profit orders the terminal keeps for positions: local
// conditional orders of the pane "预埋单" (kind 4, trailed by the quote road), or server
// conditional orders (kind 5) when the settings send stops to the broker. A rebuild
// reads the position's stop orders back from the pane's rows and replaces them: against
// an average price, or lot by lot against the open prices of new lots.
#pragma once

#include <map>
#include <vector>

#include "views/logic/ParkedOrderBook.h"

// What the position builder is told of one position.
struct CStopPositionSummary {
    VxDataType::CVxEnumDirection Direction = VxDataType::CVxEnumDirection::Buy;  // of the position
    VxDataType::CVxEnumHedgeFlag HedgeFlag = VxDataType::CVxEnumHedgeFlag::Speculation;
    VxDataType::CVxTypeVolume CloseVolume{0};       // closable, protected with 平仓 orders
    VxDataType::CVxTypeVolume CloseTodayVolume{0};  // closable today (SHFE), protected with 平今 orders
    VxDataType::CVxTypePrice BasisPrice;
};

// New lots of a position by open price (exact), ascending.
using CStopLotGroups = std::map<double, VxDataType::CVxTypeVolume>;

// The two builders the automatic stop-loss scan calls.
class IStopOrderBuilder {
public:
    virtual ~IStopOrderBuilder() = default;
    virtual void UpdateStopOrders(const CStopPositionSummary& position, const VxDataType::CVxTypeInstrumentID& id) = 0;
    virtual void UpdateStopOrdersByOpenPrice(const CStopLotGroups& lots, const VxDataType::CVxTypeInstrumentID& id,
                                             VxDataType::CVxEnumDirection direction,
                                             VxDataType::CVxEnumHedgeFlag hedge,
                                             const VxDataType::CVxTypeVolume& closeVolume,
                                             const VxDataType::CVxTypeVolume& closeTodayVolume) = 0;
};

class CStopOrderBuilder : public IStopOrderBuilder {
public:
    explicit CStopOrderBuilder(CParkedOrderBook& book) : m_Book(book) {}

    // Replaces every stop order of the position by orders for its closable volumes at the
    // basis price.
    void UpdateStopOrders(const CStopPositionSummary& position, const VxDataType::CVxTypeInstrumentID& id) override;
    // Reconciles the position's stop orders with its lots and protects the new lots at
    // their own open prices.
    void UpdateStopOrdersByOpenPrice(const CStopLotGroups& lots, const VxDataType::CVxTypeInstrumentID& id,
                                     VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumHedgeFlag hedge,
                                     const VxDataType::CVxTypeVolume& closeVolume,
                                     const VxDataType::CVxTypeVolume& closeTodayVolume) override;

    // At most one stop-loss and one take-profit order for the volume at the basis price,
    // each handed to the pane. Nothing without a positive volume, a usable basis price
    // and a positive tick.
    void AddStopOrders(double basis, const VxDataType::CVxTypeInstrumentID& id, const VxDataType::CVxTypeVolume& volume,
                       const VxDataType::CVxStructAutoStopLoss& setting, const VxDataType::CVxStructInstrument& instrument,
                       VxDataType::CVxEnumDirection closingDirection, VxDataType::CVxEnumOffsetFlag offset,
                       VxDataType::CVxEnumHedgeFlag hedge);
    // Copies of the waiting closing conditional rows of the instrument, closing direction
    // and hedge flag, sorted into stop losses and take profits by their comparison.
    void CollectStopOrders(const VxDataType::CVxTypeInstrumentID& id, std::vector<VxDataType::CVxStructOrder>& stopLoss,
                           std::vector<VxDataType::CVxStructOrder>& takeProfit,
                           VxDataType::CVxEnumDirection closingDirection, VxDataType::CVxEnumHedgeFlag hedge) const;
    // The instrument record and the effective stop setting (trailing folded in); false
    // when the core lists no such instrument or there is nothing to build.
    bool GetStopSettings(const VxDataType::CVxTypeInstrumentID& id, const VxDataType::CVxStructInstrument*& instrument,
                         VxDataType::CVxStructAutoStopLoss& setting) const;
    // The API price type of a server stop order from its price descriptor.
    void SetServerPriceType(VxDataType::CVxStructOrder& order) const;

private:
    // With server stops: the position's server stops were refused already (their rows
    // read 已废弃). They are not made again on every change of the position, each
    // refused anew; the trader was told, and deleting the rows lets them be tried again.
    bool HasRefusedServerStops(const VxDataType::CVxTypeInstrumentID& id, VxDataType::CVxEnumDirection closingDirection,
                               VxDataType::CVxEnumHedgeFlag hedge) const;

    CParkedOrderBook& m_Book;
};
