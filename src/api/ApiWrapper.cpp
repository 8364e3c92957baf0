// The wrapper's API objects, their replacement and release, and the marshalling of
// records: posting with back-pressure on the API threads, batching on the GUI thread.
#include "api/ApiWrapper.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <utility>

#include "api/ApiFactory.h"
#include "api/FlowFolder.h"
#include "api/SpiHandlers.h"
#include "platform/BriefLock.h"
#include "tradeapi/ClientOptions.h"

namespace Api {

CThostApiWrapper::CThostApiWrapper(IApiFactory* factory)
    : m_pFactory(factory ? factory : &LibraryApiFactory()) {
    TradeApi::SetReadEndHandler(&CThostApiWrapper::WakeAtReadEnd);
    m_hWnd = Platform::CreateWindow([this](Platform::HWND, Platform::UINT message, Platform::WPARAM wParam,
                                           Platform::LPARAM lParam) -> Platform::LRESULT {
        Platform::LRESULT result = 0;
        ProcessWindowMessage(message, wParam, lParam, result);
        return result;
    });
}

CThostApiWrapper::~CThostApiWrapper() {
    if (m_pMdApi) m_pMdApi->Release();
    if (m_pTraderApi) m_pTraderApi->Release();
    m_pMdApi = nullptr;
    m_pTraderApi = nullptr;
    delete m_pMdSpi.exchange(nullptr);
    delete m_pTraderSpi.exchange(nullptr);
    ReapReleaseThreads(true);
    if (!m_TraderFlowPath.empty()) ReleaseTraderFlowPath();
    Platform::DestroyWindow(m_hWnd);
    m_hWnd = 0;
}

void CThostApiWrapper::OnApiMessage(const CThostApiRecordBatch&) {}

bool CThostApiWrapper::ProcessWindowMessage(Platform::UINT message, Platform::WPARAM, Platform::LPARAM,
                                            Platform::LRESULT& result) {
    if (message != WM_API_RECORD) return false;
    result = OnApiRecords();
    return true;
}

int CThostApiWrapper::TraderSource() const {
    CThostTraderSpiHandler* spi = m_pTraderSpi.load();
    return spi ? spi->Source() : 0;
}

int CThostApiWrapper::MdSource() const {
    CThostMdSpiHandler* spi = m_pMdSpi.load();
    return spi ? spi->Source() : 0;
}

void CThostApiWrapper::CreateTraderApi(bool useLibrary) {
    ReleaseTraderApi();
    if (m_TraderFlowPath.empty()) m_TraderFlowPath = AcquireTraderFlowPath();
    m_pTraderApi = m_pFactory->CreateTraderApi(m_TraderFlowPath, useLibrary);
    if (m_pTraderApi) {
        auto* spi = new CThostTraderSpiHandler(this, ++m_nNextSource);
        m_pTraderSpi.store(spi);
        m_pTraderApi->RegisterSpi(spi);
    }
}

void CThostApiWrapper::ReleaseTraderApi() {
    // The trader object's Release returns only when none of its callbacks runs any more,
    // so its handler can go with it.
    if (m_pTraderApi) m_pTraderApi->Release();
    m_pTraderApi = nullptr;
    if (CThostTraderSpiHandler* old = m_pTraderSpi.exchange(nullptr)) {
        old->Detach();
        DropBatchesOf(old->Source());
        delete old;
    }
    m_bTraderInited = m_bTraderConnected = false;
}

void CThostApiWrapper::CreateMdApi(bool udp, bool useLibrary) {
    TradeApi::CThostFtdcMdApi* oldApi = m_pMdApi;
    CThostMdSpiHandler* oldSpi = m_pMdSpi.exchange(nullptr);
    m_pMdApi = nullptr;
    if (oldSpi) {
        oldSpi->Detach();
        DropBatchesOf(oldSpi->Source());
    }
    if (oldApi || oldSpi) {
        // The old object may still be delivering: it is released on a thread of its own,
        // and its handler lives until that Release has returned.
        ReapReleaseThreads(false);
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_ReleaseThreads.push_back({std::thread([oldApi, oldSpi, done] {
                                        if (oldApi) oldApi->Release();
                                        delete oldSpi;
                                        done->store(true);
                                    }),
                                    done});
    }
    if (m_MdFlowPath.empty()) m_MdFlowPath = MakeFlowPath(MdFlowFolderName());
    m_pMdApi = m_pFactory->CreateMdApi(m_MdFlowPath, udp, useLibrary);
    if (m_pMdApi) {
        auto* spi = new CThostMdSpiHandler(this, ++m_nNextSource);
        m_pMdSpi.store(spi);
        m_pMdApi->RegisterSpi(spi);
    }
    m_bMdInited = m_bMdConnected = false;
}

void CThostApiWrapper::ReapReleaseThreads(bool all) {
    for (auto it = m_ReleaseThreads.begin(); it != m_ReleaseThreads.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = m_ReleaseThreads.erase(it);
        } else {
            ++it;
        }
    }
}

void CThostApiWrapper::SetLoginInfo(const std::string& broker, const std::string& user, std::string_view password,
                                    std::string_view oneTimePassword) {
    m_BrokerID = broker;
    m_UserID = user;
    m_InvestorID = user;
    m_Password.Assign(password);
    m_OneTimePassword.Assign(oneTimePassword);
}

namespace {

// Spare records kept at most: enough for the ticks of a whole-market burst waiting at
// once (about 4.5 MB of them), so a burst takes and gives back no memory on either
// thread; fewer are kept when fewer waited at once.
constexpr std::size_t kMaxSpareRecords = 8192;
// Records handled that are handed back to the API threads at a time while a batch of
// the inbox is still being handled, so a long burst reuses its own records.
constexpr std::size_t kSpareHandBack = 64;
// Messages the handling of a batch may leave waiting (deliveries of what was handled)
// before they are let run ahead of the batch's other records: what they hold is then
// given back as the burst goes, and their receivers see the first records sooner.
constexpr std::size_t kQueuedBeforeYield = 192;
// The records come from the API threads, whose processor wrote them last: reading
// each only when it is handled waits for its lines one after another. The loading of
// a record starts this many records before it is handled, and that of its field
// (found through the record, loaded by then) half as many before.
constexpr std::size_t kPrefetchAhead = 8;

// The wrapper whose window waits for the end of the read of the feed that this API
// thread is handing over.
thread_local CThostApiWrapper* t_wakeAtReadEnd = nullptr;

}  // namespace

void CThostApiWrapper::PostRecord(const CThostSpiLink* handler, CThostApiRecordPtr record) {
    const CThostSpiLink* trader = m_pTraderSpi.load();
    const CThostSpiLink* md = m_pMdSpi.load();
    if (handler == nullptr || (handler != trader && handler != md)) return;
    if (record->m_nType != kMdOnRtnDepthMarketData) {
        const int pending = m_nPendingRecords.load();
        if (pending > kPendingRecordThreshold)
            std::this_thread::sleep_for(std::chrono::milliseconds(pending / kPendingRecordThreshold));
    }
    Enqueue(std::move(record));
}

void CThostApiWrapper::PostOwnRecord(CThostApiRecordPtr record) {
    record->m_nSource = kOwnSource;
    Enqueue(std::move(record));
}

void CThostApiWrapper::Enqueue(CThostApiRecordPtr record) {
    ++m_nPendingRecords;
    // A record of an answer whose last record is still to come is of no use to the GUI
    // thread before that one: such records wake the window once per batch, not once each,
    // so a large snapshot crosses in batches. Any other record wakes it at once.
    const bool partial = record->m_nRequestID != 0 && !record->m_bIsLast;
    // The quotes of one read of the feed (a tick's burst) wake it once, when the read was
    // handed over: woken at the first, it would show the burst in two goes.
    const bool quoteOfRead = record->m_nType == kMdOnRtnDepthMarketData && TradeApi::DeliveringRead();
    bool wake;
    {
        const auto lock = Platform::LockBriefly(m_InboxLock);
        m_Inbox.push_back(std::move(record));
        wake = !m_bWakePosted && (!(partial || quoteOfRead) || m_Inbox.size() >= kRecordsPerWake);
        if (wake) m_bWakePosted = true;
    }
    // A window that is gone takes nothing more: what waits is freed with the wrapper.
    if (wake) {
        Platform::PostMessage(m_hWnd, WM_API_RECORD, 0, 0);
    } else if (quoteOfRead && t_wakeAtReadEnd != this) {
        if (t_wakeAtReadEnd) t_wakeAtReadEnd->WakeForInbox();
        t_wakeAtReadEnd = this;
    }
}

void CThostApiWrapper::WakeForInbox() {
    {
        const auto lock = Platform::LockBriefly(m_InboxLock);
        if (m_bWakePosted || m_Inbox.empty()) return;
        m_bWakePosted = true;
    }
    Platform::PostMessage(m_hWnd, WM_API_RECORD, 0, 0);
}

void CThostApiWrapper::WakeAtReadEnd() {
    if (CThostApiWrapper* wrapper = std::exchange(t_wakeAtReadEnd, nullptr)) wrapper->WakeForInbox();
}

void CThostApiWrapper::TakeSpareRecords(std::vector<CThostApiRecordPtr>& out, std::size_t most) {
    std::lock_guard<std::mutex> lock(m_SpareLock);
    const std::size_t n = std::min(most, m_SpareRecords.size());
    out.insert(out.end(), std::make_move_iterator(m_SpareRecords.end() - n), std::make_move_iterator(m_SpareRecords.end()));
    m_SpareRecords.resize(m_SpareRecords.size() - n);
}

Platform::LRESULT CThostApiWrapper::OnApiRecords() {
    // The lock is held for a swap only: an API thread posting meanwhile waits for no
    // copying, and seldom has to sleep on the lock.
    {
        const auto lock = Platform::LockBriefly(m_InboxLock);
        m_Taken.swap(m_Inbox);
        // Records arriving from now on wake the window again, so a loop nested in a
        // handler takes them too.
        m_bWakePosted = false;
    }
    if (m_nNextReceived == m_Received.size()) {
        m_Received.clear();
        m_nNextReceived = 0;
        m_Received.swap(m_Taken);
    } else {
        m_Received.insert(m_Received.end(), std::make_move_iterator(m_Taken.begin()),
                          std::make_move_iterator(m_Taken.end()));
        m_Taken.clear();
    }
    // The pending count falls once per group of records handled, not once per record:
    // the API threads raise it for every record, and a count both threads change for
    // every record would move between their processors each time.
    int uncounted = 0;
    while (m_nNextReceived < m_Received.size()) {
        // Written here, not in a function of its own: a call that only prefetches is
        // taken for one without effect and dropped by the compiler.
        if (m_nNextReceived + kPrefetchAhead < m_Received.size())
            if (const CThostApiRecord* ahead = m_Received[m_nNextReceived + kPrefetchAhead].get()) {
                // From the shared pointer's counts, which lie just before the record.
                const auto* block = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(ahead) - 16);
                for (std::size_t at = 0; at < sizeof(CThostApiRecord) + 16; at += 64) __builtin_prefetch(block + at);
            }
        if (m_nNextReceived + kPrefetchAhead / 2 < m_Received.size())
            if (const CThostApiRecord* near = m_Received[m_nNextReceived + kPrefetchAhead / 2].get())
                near->m_Param.Prefetch(sizeof(TradeApi::CThostFtdcDepthMarketDataField) + 16);
        CThostApiRecordPtr record = std::move(m_Received[m_nNextReceived++]);
        ++uncounted;
        if (record) OnApiRecord(std::move(record));
        if (uncounted < static_cast<int>(kSpareHandBack)) continue;
        m_nPendingRecords.fetch_sub(uncounted);
        uncounted = 0;
        HandBackSpares();
        if (m_nNextReceived < m_Received.size() && Platform::QueuedMessageCount() > kQueuedBeforeYield) {
            // The rest comes after the messages waiting now, in order.
            Platform::PostMessage(m_hWnd, WM_API_RECORD, 0, 0);
            break;
        }
    }
    m_nPendingRecords.fetch_sub(uncounted);
    HandBackSpares();
    return 1;
}

void CThostApiWrapper::HandBackSpares() {
    if (m_Recycled.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_SpareLock);
        for (CThostApiRecordPtr& record : m_Recycled) {
            if (m_SpareRecords.size() >= kMaxSpareRecords) break;
            m_SpareRecords.push_back(std::move(record));
        }
    }
    m_Recycled.clear();
}

void CThostApiWrapper::OnApiRecord(CThostApiRecordPtr record) {
    const int source = record->m_nSource;
    const bool current = source == kOwnSource || source == TraderSource() || source == MdSource();
    // What a replaced object still had queued: its pushed returns are real data, but its
    // answers belong to requests already failed and its connection events to a
    // connection that no longer exists.
    if (!current && (record->m_nRequestID != 0 || IsConnectionEvent(record->m_nType))) return;
    if (record->m_nRequestID == 0) {
        // A handler may run a nested loop that hands over further records meanwhile.
        CThostApiRecordBatch nested;
        CThostApiRecordBatch& batch = m_bSingleInUse ? nested : m_Single;
        const bool outer = !m_bSingleInUse;
        m_bSingleInUse = true;
        batch.m_Records.push_back(std::move(record));
        OnApiMessage(batch);
        Recycle(batch);
        if (outer) m_bSingleInUse = false;
        return;
    }
    const std::pair<int, int> key(source, record->m_nRequestID);
    const bool last = record->m_bIsLast;
    CThostApiRecordBatch& collecting = m_mapBatches[key];
    collecting.m_Records.push_back(std::move(record));
    if (last) {
        CThostApiRecordBatch batch = std::move(collecting);
        m_mapBatches.erase(key);
        OnApiMessage(batch);
        Recycle(batch);
    }
}

void CThostApiWrapper::Recycle(CThostApiRecordBatch& batch) {
    for (CThostApiRecordPtr& record : batch.m_Records) {
        if (record.use_count() == 1 && m_Recycled.size() < kMaxSpareRecords) m_Recycled.push_back(std::move(record));
    }
    batch.m_Records.clear();
}

bool CThostApiWrapper::IsRequestIdInBatch(int requestId) const {
    for (const auto& entry : m_mapBatches)
        if (entry.first.second == requestId) return true;
    return false;
}

void CThostApiWrapper::DropBatchesOf(int source) {
    for (auto it = m_mapBatches.begin(); it != m_mapBatches.end();)
        it = it->first.first == source ? m_mapBatches.erase(it) : std::next(it);
}

}  // namespace Api
