// A host of the parked-order book over plain containers: rows in a vector, the core's
// instruments, quotes and live orders in maps, and records of what the book asked of
// the core and the order service.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "datatype/VxOrder.h"
#include "settings/Config.h"
#include "views/logic/ParkedOrderHost.h"

namespace ViewsTest {

using namespace VxDataType;

struct SentPack {
    CVxOrderActionPack pack;
    std::string description;
    bool confirm = true;
    int action = -1;
};

class FakeParkedHost : public IParkedOrderHost {
public:
    // ---- rows
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    const CVxStructOrder& GetRow(int index) const override { return rows[static_cast<std::size_t>(index)]; }
    void UpsertRow(const CVxStructOrder& row) override {
        for (CVxStructOrder& stored : rows) {
            if (stored.UniqueID == row.UniqueID) {
                stored = row;
                return;
            }
        }
        rows.push_back(row);
    }
    void DeleteRow(const CVxOrderUniqueID& id) override {
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (it->UniqueID == id) {
                rows.erase(it);
                return;
            }
        }
    }
    const CVxStructOrder* Row(unsigned id) const {
        for (const CVxStructOrder& row : rows) {
            if (row.UniqueID.value == id) return &row;
        }
        return nullptr;
    }

    // ---- core
    void SelectOrders(const CVxDescriptorOrderAlive& d, std::set<CVxStructOrder*>& out) override {
        selections.push_back(d);
        for (auto& [id, order] : coreOrders) {
            if (d.kind == CVxDescriptorOrderAlive::DescType::GivenIds) {
                for (const CVxOrderUniqueID& wanted : d.ids) {
                    if (wanted == order.UniqueID) out.insert(&order);
                }
            } else if (d.kind == CVxDescriptorOrderAlive::DescType::InstrumentDirectionClosing) {
                if (order.InstrumentID == d.instrument && order.Direction == d.direction &&
                    order.Offset != CVxEnumOffsetFlag::Open && order.IsCancelable())
                    out.insert(&order);
            }
        }
    }
    const CVxStructInstrument* FindInstrument(const CVxTypeInstrumentID& id) override {
        auto it = instruments.find(id.ToString());
        return it == instruments.end() ? nullptr : &it->second;
    }
    CVxStructQuote* FindQuote(const CVxTypeInstrumentID& id) override {
        auto it = quotes.find(id.ToString());
        return it == quotes.end() ? nullptr : &it->second;
    }
    CVxOrderUniqueID NewGroupOrderID() override { return CVxOrderUniqueID::FromGroup(nextGroup++, 1); }
    CVxTypeDateTime Now() override { return CVxTypeDateTime(1717378200, 250); }
    std::string TradingDay() override { return tradingDay; }
    void PrepareMarketPrice(CVxStructOrder& order) override {
        order.PriceType = CVxEnumOrderPriceType::AnyPrice;
        order.TimeCondition = CVxEnumOrderTimeConditionType::Immediate;
        order.Price.fixed = true;
        order.Price.price.value = 0;
    }
    void SubmitServerOrder(const CVxStructOrder& order) override { submitted.push_back(order); }
    bool IsTradingReady() override { return tradingReady; }
    std::string TradingWait() override { return "交易服务器连接中断, 连接恢复后发出"; }
    // As the pane: the gateway's "the API did not send it" and the broker's unconfirmed statement.
    bool NeverReachedTrading(const CVxStructOrder& refused) override {
        return refused.StatusMsg.code == 10002 || refused.StatusMsg.code == 42;
    }

    // ---- order service
    void PrepareMakeOrder(CVxOrderActionPack& pack, const CVxStructOrder& row) override {
        if (!prepareError.empty()) {
            pack.m_ErrorText = prepareError;
            return;
        }
        pack.m_Actions.emplace_back(row.InstrumentID, row.Direction, row.Offset, row.Price.price, row.Volume.volume,
                                    CVxEnumOrderPriceType::LimitPrice, row.HedgeFlag);
    }
    bool MakeOrderPack(CVxOrderActionPack& pack, const std::string& description, bool* confirm, int action) override {
        packs.push_back({pack, description, confirm ? *confirm : true, action});
        if (refusePacks) return false;
        // The channel makes the first insert's order at once when nothing goes before it.
        if (!pack.m_Actions.empty() && pack.m_Actions[0].Action == CVxEnumOrderAction::Insert && pack.m_InsertCreated)
            pack.m_InsertCreated(CreateInsert(pack.m_Actions[0]));
        return true;
    }
    // The core's order for an insert as the channel makes it (numbered from 0x9000).
    const CVxStructOrder& CreateInsert(const CVxOrderAction& insert) {
        CVxStructOrder& order = createdOrders.emplace_back();
        order.UniqueID = CVxOrderUniqueID(0x9000 + static_cast<unsigned>(createdOrders.size()));
        order.InstrumentID = insert.InstrumentID;
        order.Direction = insert.Direction;
        order.Offset = insert.Offset;
        order.Action = CVxEnumOrderAction::Insert;
        return order;
    }
    void ReportError(const std::string& text) override { errors.push_back(text); }
    void ReportWaiting(const std::string& text) override { waiting.push_back(text); }
    void LogEvent(const std::string& text) override { events.push_back(text); }
    void KeepRows() override {
        if (onKeepRows) onKeepRows();
    }
    bool RowsRecorded() override { return recorded; }

    // ---- builders of the day's records
    CVxStructInstrument& AddInstrument(const std::string& id, const std::string& product, int exchange, double tick,
                                       int decimals = 0) {
        CVxStructInstrument& instrument = instruments[id];
        instrument.InstrumentID = id;
        instrument.ProductID = product;
        instrument.ExchangeID = exchange;
        instrument.PriceTick = CVxTypePrice(tick, decimals);
        instrument.PriceDecimals = decimals;
        return instrument;
    }
    CVxStructQuote& SetQuote(const std::string& id, double last) {
        CVxStructQuote& quote = quotes[id];
        quote.InstrumentID = id;
        quote.LastPrice = CVxTypePrice(last);
        auto it = instruments.find(id);
        quote.Instrument = it == instruments.end() ? nullptr : &it->second;
        return quote;
    }

    std::vector<CVxStructOrder> rows;
    std::map<std::string, CVxStructInstrument> instruments;
    std::map<std::string, CVxStructQuote> quotes;
    std::map<unsigned, CVxStructOrder> coreOrders;
    std::vector<CVxDescriptorOrderAlive> selections;
    std::vector<CVxStructOrder> submitted;
    std::vector<SentPack> packs;
    std::deque<CVxStructOrder> createdOrders;  // the inserts' orders, as the core made them
    std::vector<std::string> errors;
    std::vector<std::string> waiting;  // the notices of rows waiting to be sent again
    std::vector<std::string> events;
    std::string prepareError;
    bool tradingReady = true;
    std::string tradingDay = "20240603";
    std::function<void()> onKeepRows;  // the book gives the rows to the file
    bool recorded = true;              // what it gave is on disk
    bool refusePacks = false;  // the order service refuses every pack (it says why itself)
    std::uint32_t nextGroup = 100;
};

// A row of the pane.
inline CVxStructOrder LocalRow(unsigned id, const char* instrument, int kind, int direction = CVxEnumDirection::Sell,
                               int offset = CVxEnumOffsetFlag::Close) {
    CVxStructOrder row;
    row.UniqueID = CVxOrderUniqueID(id);
    row.InstrumentID = instrument;
    row.OrderKind = kind;
    row.ParkedStatus = CVxEnumParkedStatus::NotSent;
    row.Direction = direction;
    row.Offset = offset;
    row.Price = CVxDescriptorPrice(CVxTypePrice(3500));
    row.Volume = CVxDescriptorVolume(CVxTypeVolume(1));
    return row;
}

// A local conditional row watching a price of the quote.
inline CVxStructOrder ConditionRow(unsigned id, const char* instrument, int direction, int compare, double trigger,
                                   int selector = COptionEnumPriceSelector::Last, int offset = CVxEnumOffsetFlag::Close) {
    CVxStructOrder row = LocalRow(id, instrument, CVxEnumOrderKind::LocalCondition, direction, offset);
    row.ConditionCompare = compare;
    row.ConditionPriceSource = selector;
    row.ConditionPrice = CVxTypePrice(trigger, 0);
    return row;
}

// A server conditional order as the core holds it.
inline CVxStructOrder ServerOrder(unsigned id, const char* instrument, int status) {
    CVxStructOrder order = LocalRow(id, instrument, CVxEnumOrderKind::ServerCondition);
    order.ParkedStatus = CVxEnumParkedStatus::Sent;
    order.Action = CVxEnumOrderAction::Insert;
    order.SubmitStatus = CVxEnumOrderSubmitStatus::Accepted;
    order.OrderStatus = status;
    return order;
}

inline void SetStop(CConfig& config, const char* id, int stopLoss, int stopProfit, int trace) {
    CVxStructAutoStopLoss setting;
    setting.InstrumentID = id;
    setting.StopLoss = stopLoss;
    setting.StopProfit = stopProfit;
    setting.TraceStopLoss = trace;
    config.m_StopLossConfig.Set(setting);
}

}  // namespace ViewsTest
