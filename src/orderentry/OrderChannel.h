// The order channel "常规下单通道": carries out one pack of cancel and insert requests.
// It asks for confirmation when told to, sends each request to the trading core
// ("CORE_TRADING": "CreateOrder", then "ReqOrderAction" with its "TID" for the order the
// trader typed, "ReqOrderActionInTurn" for every other request, which waits for its turn
// within the trading API's flow control), follows the returns of its own orders
// ("CThostApiGateway", "OnRtnOrder" with its "TID"), sends the next request once the
// previous one was accepted (sequential packs) and posts its own deletion when done. Every pack gets a fresh instance, so packs under way at the same
// time each follow only their own orders.
//
// The confirmation is a dialog of the UI layer; this library only calls the handler
// that the UI installs (SetConfirmHandler). Without a handler a pack that asks for
// confirmation is not sent.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "datatype/VxOrder.h"
#include "orderentry/Strategy.h"

// How a pack is sent: one request at a time, each after the previous one was accepted,
// or all at once.
class CVxEnumOrderPackAction {
public:
    enum : int { Parallel = 0, Sequential = 1 };
    int code = Parallel;
    constexpr CVxEnumOrderPackAction(int value = Parallel) : code(value) {}
};

// A modification's new order sized when the cancel before it has succeeded, so that
// lots traded meanwhile are not ordered again.
struct COrderReplacement {
    enum : int { NewPrice = 1, NewVolume = 2 };
    int mode = NewPrice;
    double tradedWhenBuilt = 0;  // the cancelled order's traded volume when the pack was made
    double newVolume = 0;        // NewVolume: the volume the trader asked for
};

class APP_STRATEGY_MakeOrderNormal : public CVxStrategy<APP_STRATEGY_MakeOrderNormal> {
public:
    // Shows the confirmation (description, pack, the "以后不再确认" flag or null) and
    // returns the dialog's result: 1 (IDOK) sends.
    using ConfirmHandler =
        std::function<int(const std::string& description, const VxDataType::CVxOrderActionPack& pack, bool* flag)>;
    static void SetConfirmHandler(ConfirmHandler handler);

    // Without a logger (one made by the factory has the factory's) it asks for one.
    APP_STRATEGY_MakeOrderNormal(bool factory, int id, VxLog::CLogger* logger = nullptr);
    ~APP_STRATEGY_MakeOrderNormal() override;

    // Starts the pack: confirmation when `confirm` is null or points to true (the dialog
    // may clear *confirm), then the first request or all of them. False when the
    // confirmation was refused.
    bool StartMakeOrder(const std::string& description, const VxDataType::CVxOrderActionPack& pack,
                        CVxEnumOrderPackAction action, bool* confirm);
    // Before StartMakeOrder: the insert at `index` replaces the order cancelled at index - 1.
    void SetReplacement(std::size_t index, const COrderReplacement& replacement) {
        m_Replacements[index] = replacement;
    }
    // Posts the deletion once.
    void Finish();

    bool IsFinished() const { return m_bFinished; }
    bool IsStarted() const { return m_bStarted; }
    const VxDataType::CVxOrderActionPack& GetPack() const { return m_Pack; }
    const std::string& GetPackDescription() const { return m_PackDescription; }
    int GetLastSent() const { return m_LastSent; }

private:
    void SendAll();
    void SendRequest(std::size_t index);
    void OnRtnOrder(const VxDataType::CVxStructOrder& order);
    // Sizes the replacement after its cancel; false when nothing is left to order.
    bool SizeReplacement(std::size_t index, const VxDataType::CVxStructOrder& cancelled);
    void Log(int level, const std::string& text) const;

    std::string m_PackDescription;
    VxDataType::CVxOrderActionPack m_Pack;
    CVxEnumOrderPackAction m_PackAction;
    std::map<std::size_t, COrderReplacement> m_Replacements;
    int m_LastSent = -1;
    bool m_bFinished = false;
    bool m_bStarted = false;
};
