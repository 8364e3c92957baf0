// The trader API object: requests become frames to the trading front, frames from it
// become callbacks, one query may wait for its answer at a time (as many as the front
// allows), orders and cancels keep to the flow control of RequestLimiter, and the private
// flow's position is kept in the flow file for resuming.
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tradeapi/ClientConnection.h"
#include "tradeapi/ClientOptions.h"
#include "tradeapi/FlowFile.h"
#include "tradeapi/PasswordFields.h"
#include "tradeapi/RequestLimiter.h"
#include "tradeapi/TradeApi.h"

namespace TradeApi {
namespace {

using Wire::DecodedFrame;
using Wire::Msg;

// These are the four kinds whose sequence moves the saved flow position in OnFrame. Other returns,
// such as RtnInstrumentStatus or the bank transfer ones, are delivered without touching it.
bool IsPrivateFlow(Msg msg) {
    return msg == Msg::RtnOrder || msg == Msg::RtnTrade || msg == Msg::ErrRtnOrderInsert ||
           msg == Msg::ErrRtnOrderAction;
}

// Goes by the number of the message, so a new answer must be numbered from 300 to 399. Outside
// that range its last frame would not free the query's slot in OnFrame, and the slot would stay
// taken until the connection drops or comes up again.
bool IsAnswer(Msg msg) {
    auto m = static_cast<unsigned>(msg);
    return m >= 300 && m <= 399;
}

// Requests run on the caller's thread, while the handler methods run on the connection's I/O
// thread. Two locks part them: mutex_ covers the flow position and the pending queries, and the
// connection's send lock covers limiter_. A query takes mutex_ first and the send lock inside it,
// so code run under the send lock, such as the checks on limiter_, must not take mutex_. User
// callbacks are made with neither held, because they may call straight back into the request
// methods.
class TraderApiImpl final : public CThostFtdcTraderApi, private ClientConnection::Handler {
public:
    // The connection is handed this object while the members after it are not yet built, so it
    // must not call back before Init starts it. A null flow path counts as an empty one.
    explicit TraderApiImpl(const char* flowPath)
        : conn_(*this, "trader"), limiter_(GetRequestLimits()), flowPath_(flowPath ? flowPath : "") {}

    // Setting released_ first makes Spi() return null, so no further callback starts. Called from
    // a callback, this runs on the I/O thread, which cannot wait for its own end. The delete is
    // therefore handed to Stop, and nothing after that call may touch a member. From another
    // thread the connection is stopped first, because its handlers use the members that the delete
    // destroys.
    void Release() override {
        released_ = true;
        if (conn_.OnIoThread()) {
            SaveFlow();
            conn_.Stop([this] { delete this; });
            return;
        }
        conn_.Stop();
        SaveFlow();
        delete this;
    }

    // The saved position is read before the connection starts: MakeHello puts it into the first
    // hello, and until the I/O thread runs flow_ can be set without the lock. If nothing can be
    // read, flow_ stays empty and the hello names no earlier flow.
    void Init() override {
        FlowPosition saved;
        if (ReadFlowPosition(FlowFileName(flowPath_), saved)) flow_ = saved;
        conn_.Start();
    }

    int Join() override {
        conn_.Join();
        return 0;
    }

    // Gives out the object's own buffer. It is empty until a login succeeds, is rewritten by each
    // later login, and goes away with Release.
    const char* GetTradingDay() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return tradingDay_;
    }

    void RegisterFront(char* address) override {
        if (!address) return;
        if (auto front = ParseFrontAddress(address)) {
            conn_.AddFront(*front);
        } else {
            // The address is logged in its masked form and cut to 200 characters, which bounds
            // what a malformed argument can put into the log.
            Log("trader: ignoring the front address \"" + MaskedFrontAddress(address).substr(0, 200) +
                "\": not tcp://host:port or a proxy form");
        }
    }

    // The object does not own the spi, which has to outlive its callbacks. With a null spi the
    // callbacks are skipped, while the bookkeeping for queries, flow and limits goes on.
    void RegisterSpi(CThostFtdcTraderSpi* spi) override { spi_ = spi; }
    // Both topics belong before Init, which starts the thread that reads them. They count until
    // the first successful login; after it MakeHello asks to resume whatever was set here.
    void SubscribePrivateTopic(int type) override { privateResume_ = type; }
    void SubscribePublicTopic(int type) override { publicResume_ = type; }

    // A null or empty path keeps the old one. The file is read just once, in Init, so a path set
    // later changes where the position is written but not where it was loaded from.
    void SetFlowPath(const char* flowPath) override {
        if (flowPath && *flowPath) flowPath_ = flowPath;
    }

// NAME is both the method and the Msg enumerator, so the two must be spelled alike. T must be the
// struct that the message table in Wire.cpp lists for that message: the pointer loses its type in
// Request, and the encoder goes by the table alone.
#define TRADEAPI_REQUEST(NAME, T)                         \
    int NAME(T* field, int requestId) override {          \
        return Request(Msg::NAME, field, sizeof(T), requestId); \
    }
    TRADEAPI_REQUEST(ReqAuthenticate, CThostFtdcReqAuthenticateField)
    TRADEAPI_REQUEST(ReqUserLogin, CThostFtdcReqUserLoginField)
    TRADEAPI_REQUEST(ReqUserLogout, CThostFtdcUserLogoutField)
    TRADEAPI_REQUEST(ReqUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
    TRADEAPI_REQUEST(ReqTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField)
    TRADEAPI_REQUEST(ReqOrderInsert, CThostFtdcInputOrderField)
    TRADEAPI_REQUEST(ReqOrderAction, CThostFtdcInputOrderActionField)
    TRADEAPI_REQUEST(ReqQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField)
    TRADEAPI_REQUEST(ReqSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
    TRADEAPI_REQUEST(ReqQryOrder, CThostFtdcQryOrderField)
    TRADEAPI_REQUEST(ReqQryTrade, CThostFtdcQryTradeField)
    TRADEAPI_REQUEST(ReqQryInvestorPosition, CThostFtdcQryInvestorPositionField)
    TRADEAPI_REQUEST(ReqQryTradingAccount, CThostFtdcQryTradingAccountField)
    TRADEAPI_REQUEST(ReqQryInvestor, CThostFtdcQryInvestorField)
    TRADEAPI_REQUEST(ReqQryInstrumentMarginRate, CThostFtdcQryInstrumentMarginRateField)
    TRADEAPI_REQUEST(ReqQryInstrumentCommissionRate, CThostFtdcQryInstrumentCommissionRateField)
    TRADEAPI_REQUEST(ReqQryInstrument, CThostFtdcQryInstrumentField)
    TRADEAPI_REQUEST(ReqQryDepthMarketData, CThostFtdcQryDepthMarketDataField)
    TRADEAPI_REQUEST(ReqQrySettlementInfo, CThostFtdcQrySettlementInfoField)
    TRADEAPI_REQUEST(ReqQryNotice, CThostFtdcQryNoticeField)
    TRADEAPI_REQUEST(ReqQrySettlementInfoConfirm, CThostFtdcQrySettlementInfoConfirmField)
    TRADEAPI_REQUEST(ReqQryCFMMCTradingAccountKey, CThostFtdcQryCFMMCTradingAccountKeyField)
    TRADEAPI_REQUEST(ReqQryTransferSerial, CThostFtdcQryTransferSerialField)
    TRADEAPI_REQUEST(ReqQryAccountregister, CThostFtdcQryAccountregisterField)
    TRADEAPI_REQUEST(ReqQryContractBank, CThostFtdcQryContractBankField)
    TRADEAPI_REQUEST(ReqQryTradingNotice, CThostFtdcQryTradingNoticeField)
    TRADEAPI_REQUEST(ReqQryBrokerTradingParams, CThostFtdcQryBrokerTradingParamsField)
    TRADEAPI_REQUEST(ReqFromBankToFutureByFuture, CThostFtdcReqTransferField)
    TRADEAPI_REQUEST(ReqFromFutureToBankByFuture, CThostFtdcReqTransferField)
    TRADEAPI_REQUEST(ReqQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField)
    TRADEAPI_REQUEST(ReqQryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField)
    TRADEAPI_REQUEST(ReqQryInvestorPositionCombineDetail, CThostFtdcQryInvestorPositionCombineDetailField)
    TRADEAPI_REQUEST(ReqQueryInvestorOpenPosition, CThostFtdcQryInvestorOpenPositionField)
    TRADEAPI_REQUEST(ReqQueryInvestorOpenCombinePosition, CThostFtdcQryInvestorOpenCombinePositionField)
#undef TRADEAPI_REQUEST

private:
    // Private, so that an object is ended through Release, which stops the connection before the
    // members go.
    ~TraderApiImpl() override = default;

    // Encodes the frame before taking any lock, then goes one of three ways: orders and cancels
    // pass the limiter inside Send, queries must find a free slot, and the rest are sent at once.
    // A null field is sent as a struct of zeros; the vector holding it lives to the end of the
    // function, past the encoding.
    int Request(Msg msg, const void* field, std::size_t size, int requestId) {
        std::vector<unsigned char> zero;
        if (!field) {
            zero.assign(size, 0);
            field = zero.data();
        }
        std::string frame;
        Wire::AppendFrame(frame, msg, requestId, true, 0, nullptr, field);
        if (msg == Msg::ReqOrderInsert || msg == Msg::ReqOrderAction) {
            const bool order = msg == Msg::ReqOrderInsert;
            const auto now = RequestLimiter::Clock::now();
            // Under the lock the send takes anyway: the check adds none of its own.
            return conn_.Send(std::move(frame), [&] { return limiter_.Admit(order, requestId, now); });
        }
        // The table's flag decides, not the name: ReqQueryMaxOrderVolume takes a slot,
        // ReqQueryBankAccountMoneyByFuture does not. InfoOf is used unchecked because each request
        // above has a row; a new request needs its row first.
        if (!Wire::InfoOf(msg)->query) return conn_.Send(std::move(frame)) ? kRequestSent : kNotConnected;
        // The lock is held over the check, the send and the insert. Two threads thus cannot both
        // take the last slot, and a fast answer cannot be processed before its id is in the set,
        // since OnFrame waits for the same lock. With a limit of 1 the first query sees 0 >= 1 and
        // goes out; a second sees 1 >= 1 and gets kTooManyPending. A failed send takes no slot.
        std::lock_guard<std::mutex> lock(mutex_);
        if (static_cast<int>(pendingQueries_.size()) >= maxQueries_) return kTooManyPending;
        if (!conn_.Send(std::move(frame))) return kNotConnected;
        pendingQueries_.insert(requestId);
        return kRequestSent;
    }

    // Called at each tick, at a disconnection and at release, and cheap when nothing moved. The
    // dirty mark is cleared before the write, so after a failure the next attempt waits until the
    // position changes again.
    void SaveFlow() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!flowDirty_) return;
        flowDirty_ = false;
        bool ok = WriteFlowPosition(FlowFileName(flowPath_), flow_);
        // Said once, not at every attempt: the flow then restarts from the day's beginning.
        if (!ok && flowSaved_)
            Log("trader: cannot write the flow file " + FlowFileName(flowPath_) + "; a resume will restart the flow");
        // A later success sets this back to true, so a new failure after it is logged again.
        flowSaved_ = ok;
    }

    // ------------------------------------------------ connection handler (I/O thread)

    Wire::ClientHelloField MakeHello() override {
        // The zeroed struct matters to the copies below: they write at most n - 1 characters, and
        // the last byte keeps its zero as the terminator.
        Wire::ClientHelloField hello{};
        hello.Version = Wire::kProtocolVersion;
        std::lock_guard<std::mutex> lock(mutex_);
        // Once a login of this object placed its flow, a reconnection resumes where the flow
        // stopped (for a quick subscription: where its first session's flow began, at the
        // earliest); until then it asks as it was told.
        hello.PrivateResume = flowKnown_ ? kResumeResume : privateResume_;
        hello.PublicResume = flowKnown_ ? kResumeResume : publicResume_;
        // Kept for NoteLogin, which must know whether the front was asked to go on from a position
        // or to replay the day.
        askedResume_ = hello.PrivateResume != kResumeRestart;
        auto copy = [](char* dst, std::size_t n, const std::string& s) {
            std::strncpy(dst, s.c_str(), n - 1);
        };
        copy(hello.FlowTradingDay, sizeof hello.FlowTradingDay, flow_.tradingDay);
        copy(hello.FlowBrokerID, sizeof hello.FlowBrokerID, flow_.brokerID);
        copy(hello.FlowUserID, sizeof hello.FlowUserID, flow_.userID);
        hello.FlowPrivateSeq = flow_.sequence;
        return hello;
    }

    void OnConnected(const Wire::ServerHelloField& hello) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A front that names no positive limit gets the strictest one, a single query at a
            // time.
            maxQueries_ = hello.MaxQueriesInFlight > 0 ? hello.MaxQueriesInFlight : 1;
            // Answers to queries of the previous connection will not come on this one; left in the
            // set, their ids would block new queries.
            pendingQueries_.clear();
        }
        // Until NoteLogin stores the new pair, order returns are not matched against the previous
        // session's numbers.
        session_ = {0, 0};
        conn_.WithSendLock([this] { limiter_.Reset(); });
        // The callback comes last and outside the lock, because a user commonly sends the first
        // request from it. That request must find the fresh limits, and a query would otherwise
        // block on mutex_, which this thread would still hold.
        if (auto* spi = Spi()) spi->OnFrontConnected();
    }

    void OnDisconnected(int reason) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pendingQueries_.clear();
        }
        // The position goes to the file before user code runs, as the callback may release the
        // object.
        SaveFlow();
        if (auto* spi = Spi()) spi->OnFrontDisconnected(reason);
    }

    void OnHeartbeatWarning(int lapse) override {
        if (auto* spi = Spi()) spi->OnHeartBeatWarning(lapse);
    }

    // However many returns arrive between two ticks, they cost one write of the file here.
    void OnTick() override { SaveFlow(); }

    // The bookkeeping comes before Dispatch, so a callback sees its result: the last answer of a
    // query has freed the slot for the next one, and GetTradingDay already gives the new day
    // inside OnRspUserLogin. An answer in several frames keeps its slot until the one marked last.
    void OnFrame(const DecodedFrame& f) override {
        if (IsAnswer(f.msg) && f.isLast) {
            std::lock_guard<std::mutex> lock(mutex_);
            pendingQueries_.erase(f.requestId);
        }
        if (f.msg == Msg::RspUserLogin) NoteLogin(f);
        if (f.msg == Msg::RspOrderInsert) OrderAnswered(f.requestId);
        if (f.sequence > 0 && IsPrivateFlow(f.msg)) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The position moves forward only, and not before a login has placed the flow. With 7
            // stored, return 8 makes it 8 and marks it for saving, while a replayed 5 changes
            // nothing and is still delivered. As the count precedes the callback, a Release made
            // inside it saves the return being delivered as seen.
            if (flowKnown_ && static_cast<int>(f.sequence) > flow_.sequence) {
                flow_.sequence = static_cast<int>(f.sequence);
                flowDirty_ = true;
            }
        }
        Dispatch(f);
    }

    // The front's first answer to an order of this object: its refusal, or a return of
    // this session naming its request.
    void OrderAnswered(int requestId) {
        // Zero is taken as naming no request. The send lock is needed because Admit works on the
        // same limiter from the callers' threads.
        if (requestId != 0) conn_.WithSendLock([&] { limiter_.Answered(requestId); });
    }

    // The login's answer carries, as its sequence, where the session's private flow starts:
    // what comes before it this object has seen or did not ask for.
    void NoteLogin(const DecodedFrame& f) {
        CThostFtdcRspUserLoginField login{};
        // A refused login, or one without its field, leaves session, day and flow as they were.
        if (f.rspInfo.ErrorID != 0 || !f.Field(login)) return;
        session_ = {login.FrontID, login.SessionID};
        std::lock_guard<std::mutex> lock(mutex_);
        std::memcpy(tradingDay_, login.TradingDay, sizeof tradingDay_);
        FlowPosition now{login.TradingDay, login.BrokerID, login.UserID, static_cast<int>(f.sequence)};
        // A position has meaning just within one trading day, broker and user; if any of the three
        // differs, the stored sequence cannot be compared with the front's.
        const bool sameFlow = now.tradingDay == flow_.tradingDay && now.brokerID == flow_.brokerID &&
                              now.userID == flow_.userID;
        // A restart replays the day up to where the flow stood; otherwise the front's start
        // is the flow's position, also when it holds less than this object saw.
        if (sameFlow && askedResume_ && now.sequence < flow_.sequence)
            Log("trader: the front's private flow of " + now.tradingDay + " holds " + std::to_string(now.sequence) +
                " returns, fewer than the " + std::to_string(flow_.sequence) +
                " this client saw: the broker lost the last of them; the flow goes on from its end");
        // With 40 stored for the same flow and a resume asked, an answer of 40 changes nothing and
        // one of 35 is logged and adopted. After a restart the stored 40 stays, so the replayed
        // returns up to 40 do not move it. Another day, broker or user replaces the position in
        // either case. A change still waiting to be saved keeps its dirty mark.
        if (!sameFlow || askedResume_) {
            flowDirty_ = flowDirty_ || !sameFlow || now.sequence != flow_.sequence;
            flow_ = now;
        }
        // Nothing clears this again: from here on OnFrame counts the returns and each new hello
        // asks to resume.
        flowKnown_ = true;
    }

    // Callers take the pointer once and test that copy, since another thread may change the spi or
    // release the object between two reads.
    CThostFtdcTraderSpi* Spi() const { return released_ ? nullptr : spi_.load(); }

    void Dispatch(const DecodedFrame& f) {
        CThostFtdcTraderSpi* spi = Spi();
        // Past this line spi can be null in the RtnOrder case alone, so the other cases use it
        // unchecked.
        if (!spi && f.msg != Msg::RtnOrder) return;  // an order return also counts for the flow control
        // The frame is const but the callbacks take a mutable pointer, so they get a copy that
        // lasts as long as this call.
        CThostFtdcRspInfoField info = f.rspInfo;
        CThostFtdcRspInfoField* pInfo = f.hasRspInfo ? &info : nullptr;
        switch (f.msg) {
// What a field carries of passwords (an answer that says them back) is wiped once the
// callback has it.
#define RSP(MSG, T, CALL)                                          \
    case Msg::MSG: {                                               \
        T v{};                                                     \
        bool has = f.Field(v);                                     \
        spi->CALL(has ? &v : nullptr, pInfo, f.requestId, f.isLast); \
        WipePasswords(v);                                          \
        break;                                                     \
    }
// A return without its field is dropped, as there is nothing to tell. RSP differs: it still calls
// with a null pointer, so that an empty result brings its request id, error and last mark to the
// user.
#define RTN(MSG, T, CALL)         \
    case Msg::MSG: {              \
        T v{};                    \
        if (f.Field(v)) spi->CALL(&v); \
        WipePasswords(v);         \
        break;                    \
    }
#define ERRRTN(MSG, T, CALL)              \
    case Msg::MSG: {                      \
        T v{};                            \
        if (f.Field(v)) spi->CALL(&v, pInfo); \
        WipePasswords(v);                 \
        break;                            \
    }
            RSP(RspAuthenticate, CThostFtdcRspAuthenticateField, OnRspAuthenticate)
            RSP(RspUserLogin, CThostFtdcRspUserLoginField, OnRspUserLogin)
            RSP(RspUserLogout, CThostFtdcUserLogoutField, OnRspUserLogout)
            RSP(RspUserPasswordUpdate, CThostFtdcUserPasswordUpdateField, OnRspUserPasswordUpdate)
            RSP(RspTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField,
                OnRspTradingAccountPasswordUpdate)
            RSP(RspOrderInsert, CThostFtdcInputOrderField, OnRspOrderInsert)
            RSP(RspOrderAction, CThostFtdcInputOrderActionField, OnRspOrderAction)
            RSP(RspQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField, OnRspQueryMaxOrderVolume)
            RSP(RspSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField, OnRspSettlementInfoConfirm)
            RSP(RspQryOrder, CThostFtdcOrderField, OnRspQryOrder)
            RSP(RspQryTrade, CThostFtdcTradeField, OnRspQryTrade)
            RSP(RspQryInvestorPosition, CThostFtdcInvestorPositionField, OnRspQryInvestorPosition)
            RSP(RspQryTradingAccount, CThostFtdcTradingAccountField, OnRspQryTradingAccount)
            RSP(RspQryInvestor, CThostFtdcInvestorField, OnRspQryInvestor)
            RSP(RspQryInstrumentMarginRate, CThostFtdcInstrumentMarginRateField, OnRspQryInstrumentMarginRate)
            RSP(RspQryInstrumentCommissionRate, CThostFtdcInstrumentCommissionRateField,
                OnRspQryInstrumentCommissionRate)
            RSP(RspQryInstrument, CThostFtdcInstrumentField, OnRspQryInstrument)
            RSP(RspQryDepthMarketData, CThostFtdcDepthMarketDataField, OnRspQryDepthMarketData)
            RSP(RspQrySettlementInfo, CThostFtdcSettlementInfoField, OnRspQrySettlementInfo)
            RSP(RspQryNotice, CThostFtdcNoticeField, OnRspQryNotice)
            RSP(RspQrySettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField, OnRspQrySettlementInfoConfirm)
            RSP(RspQryCFMMCTradingAccountKey, CThostFtdcCFMMCTradingAccountKeyField, OnRspQryCFMMCTradingAccountKey)
            RSP(RspQryTransferSerial, CThostFtdcTransferSerialField, OnRspQryTransferSerial)
            RSP(RspQryAccountregister, CThostFtdcAccountregisterField, OnRspQryAccountregister)
            RSP(RspQryContractBank, CThostFtdcContractBankField, OnRspQryContractBank)
            RSP(RspQryTradingNotice, CThostFtdcTradingNoticeField, OnRspQryTradingNotice)
            RSP(RspQryBrokerTradingParams, CThostFtdcBrokerTradingParamsField, OnRspQryBrokerTradingParams)
            RSP(RspFromBankToFutureByFuture, CThostFtdcReqTransferField, OnRspFromBankToFutureByFuture)
            RSP(RspFromFutureToBankByFuture, CThostFtdcReqTransferField, OnRspFromFutureToBankByFuture)
            RSP(RspQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField,
                OnRspQueryBankAccountMoneyByFuture)
            RSP(RspQryInvestorPositionDetail, CThostFtdcInvestorPositionDetailField, OnRspQryInvestorPositionDetail)
            RSP(RspQryInvestorPositionCombineDetail, CThostFtdcInvestorPositionCombineDetailField,
                OnRspQryInvestorPositionCombineDetail)
            RSP(RspQueryInvestorOpenPosition, CThostFtdcInvestorPositionDetailField, OnRspQueryInvestorOpenPosition)
            RSP(RspQueryInvestorOpenCombinePosition, CThostFtdcInvestorPositionCombineDetailField,
                OnRspQueryInvestorOpenCombinePosition)
        case Msg::RtnOrder: {
            CThostFtdcOrderField v{};
            if (!f.Field(v)) break;
            // Request ids are chosen by each client, so another session may use the same one. With
            // a session of (1, 77), a return for (1, 77) and request 12 settles request 12 in the
            // limiter; one for (1, 78) and request 12 is just delivered. This precedes the
            // callback, so an order sent from OnRtnOrder meets the updated limiter.
            if (v.FrontID == session_.first && v.SessionID == session_.second) OrderAnswered(v.RequestID);
            if (spi) spi->OnRtnOrder(&v);
            break;
        }
            RTN(RtnTrade, CThostFtdcTradeField, OnRtnTrade)
            ERRRTN(ErrRtnOrderInsert, CThostFtdcInputOrderField, OnErrRtnOrderInsert)
            ERRRTN(ErrRtnOrderAction, CThostFtdcOrderActionField, OnErrRtnOrderAction)
            RTN(RtnInstrumentStatus, CThostFtdcInstrumentStatusField, OnRtnInstrumentStatus)
            RTN(RtnTradingNotice, CThostFtdcTradingNoticeInfoField, OnRtnTradingNotice)
            RTN(RtnFromBankToFutureByFuture, CThostFtdcRspTransferField, OnRtnFromBankToFutureByFuture)
            RTN(RtnFromFutureToBankByFuture, CThostFtdcRspTransferField, OnRtnFromFutureToBankByFuture)
            RTN(RtnQueryBankBalanceByFuture, CThostFtdcNotifyQueryAccountField, OnRtnQueryBankBalanceByFuture)
            ERRRTN(ErrRtnBankToFutureByFuture, CThostFtdcReqTransferField, OnErrRtnBankToFutureByFuture)
            ERRRTN(ErrRtnFutureToBankByFuture, CThostFtdcReqTransferField, OnErrRtnFutureToBankByFuture)
            ERRRTN(ErrRtnQueryBankBalanceByFuture, CThostFtdcReqQueryAccountField, OnErrRtnQueryBankBalanceByFuture)
            RTN(RtnErrorConditionalOrder, CThostFtdcErrorConditionalOrderField, OnRtnErrorConditionalOrder)
#undef RSP
#undef RTN
#undef ERRRTN
        case Msg::RspError:
            spi->OnRspError(pInfo, f.requestId, f.isLast);
            break;
        default:
            // ParseFrame refuses numbers without a table row, so a decoded frame has a name to log
            // here.
            Log("trader: ignoring the unexpected message " + std::string(Wire::InfoOf(f.msg)->name));
            break;
        }
    }

    // Being declared first, it is destroyed last, after the members its handlers use; hence
    // Release stops it before the delete.
    ClientConnection conn_;
    RequestLimiter limiter_;               // guarded by conn_'s send lock
    std::pair<int, int> session_{0, 0};    // front and session of the login (I/O thread)
    std::atomic<CThostFtdcTraderSpi*> spi_{nullptr};
    std::atomic<bool> released_{false};
    int privateResume_ = kResumeRestart;
    int publicResume_ = kResumeRestart;

    std::mutex mutex_;  // guards what follows
    std::string flowPath_;
    FlowPosition flow_;
    bool flowKnown_ = false;
    bool flowDirty_ = false;
    // Starts true so that the very first failed write is reported.
    bool flowSaved_ = true;
    bool askedResume_ = false;  // the last hello asked to resume (or quick), not to restart
    int maxQueries_ = 1;
    // Holds ids, so queries waiting under the same request id count as one.
    std::set<int> pendingQueries_;
    char tradingDay_[9] = {};
};

}  // namespace

// The second argument has no effect. The caller ends the object with Release.
CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath, bool) {
    return new TraderApiImpl(pszFlowPath);
}

const char* CThostFtdcTraderApi::GetApiVersion() { return "VxTradeApi 1.0"; }

}  // namespace TradeApi
