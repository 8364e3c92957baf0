// Data-centre nodes: the only way the login graph's results reach the trading core
// (instruments, investor, the start-up snapshot, rates), the switch of the core to
// all-initialised, and the branch on whether it already is.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxPosition.h"
#include "datatype/VxQuoteBlocks.h"
#include "vxnodes/NodeClass.h"

namespace VxDataType {
struct CVxStructOrder;
}

constexpr const char* kDataCenterHeader = "vxnodes\\NodesDataCenter";

// Hands instruments, the investor and rates to the core at once, and the snapshot
// (account, position details, combination details, orders, trades, quotes) when all
// six have arrived since the last hand-over.
class DATACENTER_All : public CLibraryNode<DATACENTER_All, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"DATACENTER_All", "数据内核-全部", kDataCenterHeader, 9};
    DATACENTER_All(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    enum Part { kAccount, kDetails, kCombines, kOrders, kTrades, kQuotes, kParts };

    void DeclarePins();
    void SetInitData(const std::vector<VxDataType::CVxStructInstrument>& instruments);
    void SetInvestors(const std::vector<VxDataType::CVxStructInvestor>& investors);
    void SetSnapAccount(const VxDataType::CVxStructAccount& account);
    void SetSnapPositionDetails(const std::vector<VxDataType::CVxStructPositionDetail>& details);
    void SetSnapPositionCombines(const std::vector<VxDataType::CVxStructPositionDetail>& combines);
    void SetSnapOrders(const std::vector<VxDataType::CVxStructOrder>& orders);
    void SetSnapTrades(const std::vector<VxDataType::CVxStructTrade>& trades);
    // The quotes in blocks (the quote query's answer) or as one list.
    void SetSnapQuotes(const VxDataType::CVxParam& quotes);
    void SetMarginRates(const std::vector<VxDataType::CVxStructMarginRate>& rates);
    void SetCommissionRates(const std::vector<VxDataType::CVxStructCommissionRate>& rates);
    // Marks the part arrived and hands the snapshot over once all six are there.
    void Arrived(Part part);
    bool AllArrived() const;
    // Hands the kept parts and these quotes to the core, which empties their blocks; then
    // the parts are awaited anew.
    void HandOver(const VxDataType::CVxQuoteBlocks& quotes);

    VxDataType::CVxStructAccount account_;
    std::vector<VxDataType::CVxStructPositionDetail> details_;
    std::vector<VxDataType::CVxStructPositionDetail> combines_;
    std::vector<VxDataType::CVxStructTrade> trades_;
    VxDataType::CVxQuoteBlocks quotes_;  // shares the answer's blocks
    bool arrived_[kParts] = {};
};

// Switches the core to all-initialised ("Setted" fires after it).
class DATACENTER_SetInited : public CLibraryNode<DATACENTER_SetInited, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"DATACENTER_SetInited", "根据DataCenter初始化是否完成决定走向",
                                         kDataCenterHeader, 302};
    DATACENTER_SetInited(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnSetInited();
};

// Passes what arrives at "In" on to "Inited" or "NotInited" by the core's state.
class DATACENTER_IsInited : public CLibraryNode<DATACENTER_IsInited, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"DATACENTER_IsInited", "根据DataCenter初始化是否完成决定走向",
                                         kDataCenterHeader, 316};
    DATACENTER_IsInited(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnIn(const VxDataType::CVxParam& param);
};

// Passes what arrives at "In" on to "Inited" or "NotInited" by whether a first start-up
// snapshot was loaded in this run (a reload of another day does not undo it): whether
// the terminal was on line before, so that a lost connection is the front-event
// graphs' to take up again, not the login dialog's.
class DATACENTER_WasInited : public CLibraryNode<DATACENTER_WasInited, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"DATACENTER_WasInited", "根据本次运行中DataCenter是否初始化过决定走向",
                                         kDataCenterHeader, 330};
    DATACENTER_WasInited(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnIn(const VxDataType::CVxParam& param);
};
