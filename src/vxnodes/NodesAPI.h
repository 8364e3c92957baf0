// Node classes over the trading-API gateway: the request nodes, each sending one request
// topic with a fresh "ReqID" and firing its ok pin or "ERROR" with the answer; the
// connection and login nodes; and the rate nodes that keep the core's margin and
// commission rates complete.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vxnodes/NodeClass.h"
#include "vxnodes/VxNodeMessage.h"

namespace VxDataType {
class CVxTypeBrokerID;
class CVxTypeUserID;
class CVxTypePassword;
class CVxTypeMsg;
struct CVxStructMarginRate;
struct CVxStructCommissionRate;
}  // namespace VxDataType

// Code of the "ERROR" message of a request that got no answer in time.
constexpr int kRequestTimedOut = 10003;

// What one request of a request node asks the gateway and which answers end it.
struct ApiRequest {
    const char* name;     // the request topic value
    const char* reply;    // the answer's topic value, also the error's
    const char* okPin;    // the out-pin fired with the answer
    const char* refusal;  // the error name under which the gateway reports it could not issue it
    bool anyRspError;     // also ended by any "OnRspError" error
};

// A request node: every request waits for its answer, its error, the broker's general
// error carrying its id, the gateway's report that it could not be issued, and a
// time-out, whichever comes first.
class CApiRequestNode : public CVxNodeMessage {
public:
    using CVxNodeMessage::CVxNodeMessage;
    ~CApiRequestNode() override;

    // Seconds a request waits for its answer before "ERROR" fires (30).
    static double TimeoutSeconds();
    // Tests shorten the wait.
    static void SetTimeoutSeconds(double seconds);

protected:
    // The pin sends the request with whatever parameter arrives.
    void SendOnCall(CVxNodeInPin* pin, const ApiRequest& request);
    // The pin sends the request with `fixed`, whatever arrives.
    void SendOnCall(CVxNodeInPin* pin, const ApiRequest& request, const VxDataType::CVxParam& fixed);
    void DeclareErrorPin();

private:
    void Send(const ApiRequest& request, const VxDataType::CVxParam& param);
    void OnTimeout(long requestId, const std::string& requestName);
    // Kills the timers of requests that are over.
    void DropFinishedTimers();

    std::map<long, long> timers_;  // request id -> time-out timer
};

constexpr const char* kApiHeader = "vxnodes\\NodesAPI";

// ---- Request nodes.

class API_ReqUserLogin : public CLibraryNode<API_ReqUserLogin, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqUserLogin", "用户登录请求", kApiHeader, 48};
    API_ReqUserLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryOrder : public CLibraryNode<API_ReqQryOrder, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryOrder", "请求查询报单", kApiHeader, 75};
    API_ReqQryOrder(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryAccount : public CLibraryNode<API_ReqQryAccount, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryAccount", "请求查询资金账户", kApiHeader, 88};
    API_ReqQryAccount(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryInvestor : public CLibraryNode<API_ReqQryInvestor, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryInvestor", "请求查询投资者", kApiHeader, 99};
    API_ReqQryInvestor(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryInstrument : public CLibraryNode<API_ReqQryInstrument, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryInstrument", "请求查询合约", kApiHeader, 110};
    API_ReqQryInstrument(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryQuote : public CLibraryNode<API_ReqQryQuote, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryQuote", "请求查询行情", kApiHeader, 123};
    API_ReqQryQuote(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQrySettlementInfo : public CLibraryNode<API_ReqQrySettlementInfo, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQrySettlementInfo", "请求查询投资者结算结果", kApiHeader, 136};
    API_ReqQrySettlementInfo(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryContractBank : public CLibraryNode<API_ReqQryContractBank, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryContractBank", "请求查询签约银行", kApiHeader, 149};
    API_ReqQryContractBank(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryPosition : public CLibraryNode<API_ReqQryPosition, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryPosition", "请求查询投资者持仓", kApiHeader, 160};
    API_ReqQryPosition(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryPositionDetail : public CLibraryNode<API_ReqQryPositionDetail, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryPositionDetail", "请求查询投资者持仓明细", kApiHeader, 173};
    API_ReqQryPositionDetail(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryPositionCombineDetail : public CLibraryNode<API_ReqQryPositionCombineDetail, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryPositionCombineDetail", "请求查询投资者组合持仓明细", kApiHeader,
                                         185};
    API_ReqQryPositionCombineDetail(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryAllTrade : public CLibraryNode<API_ReqQryAllTrade, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryAllTrade", "请求查询所有成交", kApiHeader, 197};
    API_ReqQryAllTrade(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryNotice : public CLibraryNode<API_ReqQryNotice, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryNotice", "请求查询客户通知", kApiHeader, 208};
    API_ReqQryNotice(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryBrokerTradingParams : public CLibraryNode<API_ReqQryBrokerTradingParams, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryBrokerTradingParams", "查询经纪公司交易参数", kApiHeader, 219};
    API_ReqQryBrokerTradingParams(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQrySettlementInfoConfirm : public CLibraryNode<API_ReqQrySettlementInfoConfirm, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQrySettlementInfoConfirm", "请求查询结算信息确认", kApiHeader, 241};
    API_ReqQrySettlementInfoConfirm(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqSettlementInfoConfirm : public CLibraryNode<API_ReqSettlementInfoConfirm, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqSettlementInfoConfirm", "投资者结算结果确认", kApiHeader, 252};
    API_ReqSettlementInfoConfirm(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqUserPasswordUpdate : public CLibraryNode<API_ReqUserPasswordUpdate, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqUserPasswordUpdate", "用户口令更新请求", kApiHeader, 263};
    API_ReqUserPasswordUpdate(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqAccountPasswordUpdate : public CLibraryNode<API_ReqAccountPasswordUpdate, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqAccountPasswordUpdate", "资金账户口令更新请求", kApiHeader, 274};
    API_ReqAccountPasswordUpdate(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryInstrumentMarginRate : public CLibraryNode<API_ReqQryInstrumentMarginRate, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryInstrumentMarginRate", "请求查询合约保证金率", kApiHeader, 329};
    API_ReqQryInstrumentMarginRate(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class API_ReqQryInstrumentCommissionRate : public CLibraryNode<API_ReqQryInstrumentCommissionRate, CApiRequestNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqQryInstrumentCommissionRate", "请求查询合约手续费率", kApiHeader, 339};
    API_ReqQryInstrumentCommissionRate(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                       CVxNode* parent);

private:
    void DeclarePins();
};

// ---- Connection and login.

// Hands broker, user and passwords to the gateway before a login request.
class API_SetLoginInfo : public CLibraryNode<API_SetLoginInfo, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_SetLoginInfo", "设置登录信息", kApiHeader, 34};
    API_SetLoginInfo(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnSetLoginInfo(const VxDataType::CVxTypeBrokerID& broker, const VxDataType::CVxTypeUserID& user,
                        const VxDataType::CVxTypePassword& password,
                        const VxDataType::CVxTypePassword& oneTimePassword);
};

// Asks the gateway to connect to the fronts; its out-pins fire on every connection
// event of the gateway, whoever caused it.
class API_ReqConnect : public CLibraryNode<API_ReqConnect, CVxNodeMessage> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqConnect", "请求连接服务器", kApiHeader, 18};
    API_ReqConnect(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

// Asks for the market-data login; its out-pins fire on the answer and the error of its
// own request (the gateway's answers carry the asker's "TID"), never on another's.
class API_ReqMdUserLogin : public CLibraryNode<API_ReqMdUserLogin, CVxNodeMessage> {
public:
    static constexpr NodeClassInfo kInfo{"API_ReqMdUserLogin", "用户登录行情请求", kApiHeader, 59};
    API_ReqMdUserLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

// ---- Rates.

// Fires on every margin-rate and commission-rate answer the gateway publishes.
class API_Patch_FlowListener : public CLibraryNode<API_Patch_FlowListener, CVxNodeMessage> {
public:
    static constexpr NodeClassInfo kInfo{"API_Patch_FlowListener", "流监听", kApiHeader, 494};
    API_Patch_FlowListener(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

// One margin rate as per-instrument rates for both hedge flags (a product's rate is
// given to each of its instruments).
class API_Patch_ExpandMarginRate : public CLibraryNode<API_Patch_ExpandMarginRate, CVxNodeMessage> {
public:
    static constexpr NodeClassInfo kInfo{"API_Patch_ExpandMarginRate", "将按品种设置的保证金率展开到合约", kApiHeader,
                                         350};
    API_Patch_ExpandMarginRate(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnRate(const VxDataType::CVxStructMarginRate& rate);
};

// One commission rate as per-instrument rates.
class API_Patch_ExpandCommissionRate : public CLibraryNode<API_Patch_ExpandCommissionRate, CVxNodeMessage> {
public:
    static constexpr NodeClassInfo kInfo{"API_Patch_ExpandCommissionRate", "将按品种设置的手续费率展开到合约",
                                         kApiHeader, 390};
    API_Patch_ExpandCommissionRate(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnRate(const VxDataType::CVxStructCommissionRate& rate);
};

// Asks for the rates the core still misses, one query at a time and at least a second
// apart; crosses rates off as their vectors pass through it. Its query nodes tell it how
// each of its own questions ended ("QueryAnswered", "QueryFailed"); failures of other
// askers' queries are not its own. Nothing is asked while the trading front is lost: a
// question would only fail. A question that failed kMaxRateFailures times on one
// connection (an error, a time-out, or an answer without the rate) is not asked again
// until the next trading log-in or instrument list, which give every question its
// chances again: rates a broker could not give during an outage come once it is back.
class API_Patch_FeeRateManager : public CLibraryNode<API_Patch_FeeRateManager, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"API_Patch_FeeRateManager", "管理各项费率", kApiHeader, 425};
    static constexpr int kMaxRateFailures = 3;
    API_Patch_FeeRateManager(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);
    ~API_Patch_FeeRateManager() override;

    // Seconds between two polls (1). Tests shorten the poll.
    static void SetPollSeconds(double seconds);

private:
    // A rate question: the instrument and, for margin rates, the hedge flag (0 for a
    // commission rate).
    using Question = std::pair<std::string, int>;

    void DeclarePins();
    void Arm();
    void Poll();
    // The next pending question not given up on; false when there is none.
    bool NextQuestion(Question& question) const;
    bool IsPending(const Question& question) const;
    void OnMarginRates(const std::vector<VxDataType::CVxStructMarginRate>& rates);
    void OnCommissionRates(const std::vector<VxDataType::CVxStructCommissionRate>& rates);
    // The manager's own question was answered, or ended with an error (or a time-out).
    void OnOwnAnswer();
    void OnOwnError(const VxDataType::CVxTypeMsg& error);
    void CountFailure();
    void Answered(const Question& question);

    long timer_ = 0;
    bool online_ = true;  // the trading front has not been lost since the last log-in
    bool inFlight_ = false;
    bool judgeAnswer_ = false;  // answered: the next poll sees whether the rate came
    Question asked_;
    double askedAt_ = 0;  // seconds on the steady clock
    std::map<Question, int> failures_;
    std::vector<long> subscriptions_;
};
