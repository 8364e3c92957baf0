// The wrapper around the trading API: the current trader and market-data objects with
// their callback handlers, the login data, the fronts last connected, the connection
// flags, the request-id counter, and the hidden window on the GUI thread to which the
// API threads hand one record per callback. Records cross in batches: they wait in an
// inbox, and one message wakes the GUI thread for all that arrive until it takes them.
// On the GUI thread the records of one request are collected into a batch and handed to
// OnApiMessage; records handled are kept for the API threads to use again.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "api/ApiRecord.h"
#include "platform/MaskedSecret.h"
#include "platform/MessageCore.h"
#include "tradeapi/TradeApi.h"

namespace Api {

class IApiFactory;
class CThostSpiLink;
class CThostTraderSpiHandler;
class CThostMdSpiHandler;

// The message that wakes the hidden window for the records waiting in its inbox.
constexpr Platform::UINT WM_API_RECORD = 2025;

// The API threads pause before posting while more records than this wait (ticks never).
constexpr int kPendingRecordThreshold = 256;

// Records of an unfinished answer wake the window once this many wait (well below the
// pause above, so the API threads do not pause on a batch the window was not woken for).
constexpr std::size_t kRecordsPerWake = 64;

// Spare records an API thread takes from the wrapper at a time.
constexpr std::size_t kSpareBatch = 64;

// The source of records the gateway makes itself; API objects are numbered from 1.
constexpr int kOwnSource = 0;

class CThostApiWrapper {
public:
    // Creates the hidden window on the calling (GUI) thread. Without a factory the API
    // objects come from the linked trading API library.
    explicit CThostApiWrapper(IApiFactory* factory = nullptr);
    // Releases both API objects (no callback runs afterwards), waits for the release of
    // replaced market-data objects, lets the process's trader flow folder go, destroys the
    // window (records still queued are never handled) and drops unfinished batches.
    virtual ~CThostApiWrapper();

    CThostApiWrapper(const CThostApiWrapper&) = delete;
    CThostApiWrapper& operator=(const CThostApiWrapper&) = delete;

    // Replace the API object of one kind by a new one with a fresh handler (the trader
    // object is released at once, the market-data object on a thread of its own) and
    // clear that kind's flags. Neither registers fronts nor calls Init. A factory that
    // gives no object leaves the pointer null. useLibrary asks for the object from the
    // alternative API library (see ApiFactory.h).
    void CreateTraderApi(bool useLibrary = false);
    void CreateMdApi(bool udp, bool useLibrary = false);
    // Releases the trader object without a successor (the pointer becomes null).
    void ReleaseTraderApi();

    // broker, user (also the investor), password, one-time password (both kept masked).
    void SetLoginInfo(const std::string& broker, const std::string& user, std::string_view password,
                      std::string_view oneTimePassword);

    // Each complete batch, on the GUI thread; the batch is destroyed after the call.
    virtual void OnApiMessage(const CThostApiRecordBatch& batch);

    // API threads: a handler's record. Dropped unless the handler is current.
    void PostRecord(const CThostSpiLink* handler, CThostApiRecordPtr record);
    // API threads: records handled earlier that nothing holds any more, up to `most` of
    // them appended to `out`; their fields are those they had.
    void TakeSpareRecords(std::vector<CThostApiRecordPtr>& out, std::size_t most);
    // GUI thread: a record the gateway makes itself (source kOwnSource), handled like an
    // API record once the current message has returned.
    void PostOwnRecord(CThostApiRecordPtr record);

    int PendingRecords() const { return m_nPendingRecords.load(); }
    std::size_t OpenBatchCount() const { return m_mapBatches.size(); }
    bool IsTraderInited() const { return m_bTraderInited; }
    bool IsTraderConnected() const { return m_bTraderConnected; }
    bool IsMdInited() const { return m_bMdInited; }
    bool IsMdConnected() const { return m_bMdConnected; }
    TradeApi::CThostFtdcTraderApi* TraderApi() const { return m_pTraderApi; }
    TradeApi::CThostFtdcMdApi* MdApi() const { return m_pMdApi; }

    // The login data and the fronts: read by the lock screen, the options page and a
    // login node, written by the login flow. The passwords are kept (for the log-in again
    // after a lost connection) only masked, and overwritten when the wrapper goes.
    std::string m_BrokerID;
    std::string m_UserID;
    Platform::CMaskedSecret m_Password;
    Platform::CMaskedSecret m_OneTimePassword;
    std::string m_InvestorID;
    std::string m_TradingDay;
    std::vector<std::string> m_TradingFronts;
    std::vector<std::string> m_MdFronts;

protected:
    // The window's messages on the GUI thread; true when handled. The wrapper handles
    // WM_API_RECORD only.
    virtual bool ProcessWindowMessage(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam,
                                      Platform::LRESULT& result);
    // The serial of the current object of a kind (0 when there is none).
    int TraderSource() const;
    int MdSource() const;
    bool IsRequestIdInBatch(int requestId) const;

    Platform::HWND m_hWnd = 0;
    IApiFactory* m_pFactory;
    std::atomic<CThostTraderSpiHandler*> m_pTraderSpi{nullptr};
    std::atomic<CThostMdSpiHandler*> m_pMdSpi{nullptr};
    bool m_bTraderInited = false;
    bool m_bTraderConnected = false;
    TradeApi::CThostFtdcTraderApi* m_pTraderApi = nullptr;
    TradeApi::CThostFtdcMdApi* m_pMdApi = nullptr;
    bool m_bMdInited = false;
    bool m_bMdConnected = false;
    int m_nNextRequestID = 10;
    // Batches being collected, by (source serial, request id).
    std::map<std::pair<int, int>, CThostApiRecordBatch> m_mapBatches;

private:
    // Appends the record to the inbox, waking the window unless it is awake, the record
    // waits for more of its answer or it is a quote of a read of the feed still being
    // handed over (the read's end wakes the window then).
    void Enqueue(CThostApiRecordPtr record);
    // Wakes the window for what waits in the inbox, unless a wake is posted.
    void WakeForInbox();
    // The client library's read-end handler: wakes the window that quotes of the read
    // just handed over on this thread wait for.
    static void WakeAtReadEnd();
    // Takes the inbox and handles its records in order; a loop nested in a handler
    // carries on with the same records, so none overtakes another.
    Platform::LRESULT OnApiRecords();
    void OnApiRecord(CThostApiRecordPtr record);
    // Keeps the batch's records that nothing else holds, for TakeSpareRecords.
    void Recycle(CThostApiRecordBatch& batch);
    // Makes the records kept so far spares for the API threads.
    void HandBackSpares();
    void DropBatchesOf(int source);
    void ReapReleaseThreads(bool all);

    std::string m_TraderFlowPath;
    std::string m_MdFlowPath;
    int m_nNextSource = 0;
    // Threads releasing replaced market-data objects; each sets its flag when done.
    struct ReleaseThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<ReleaseThread> m_ReleaseThreads;

    // What an API thread changes for every record starts a cache line of its own, and
    // so do the spares and the GUI thread's records: a line written by both threads for
    // every record would move between their processors each time.
    alignas(64) std::atomic<int> m_nPendingRecords{0};
    std::mutex m_InboxLock;  // the inbox and the wake-up flag
    std::vector<CThostApiRecordPtr> m_Inbox;
    bool m_bWakePosted = false;
    // A lock of their own: an API thread taking a spare does not wait for the GUI
    // thread taking the inbox, nor the other way round.
    alignas(64) std::mutex m_SpareLock;
    std::vector<CThostApiRecordPtr> m_SpareRecords;
    // GUI thread: the inbox just taken (an empty vector given to the API threads in its
    // place); the records taken, handled up to m_nNextReceived; the records handled
    // that become spares once those taken are done; a batch of one record used again
    // when handling is not nested.
    alignas(64) std::vector<CThostApiRecordPtr> m_Taken;
    std::vector<CThostApiRecordPtr> m_Received;
    std::size_t m_nNextReceived = 0;
    std::vector<CThostApiRecordPtr> m_Recycled;
    CThostApiRecordBatch m_Single;
    bool m_bSingleInUse = false;
};

}  // namespace Api
