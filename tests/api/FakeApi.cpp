// The fake API objects, their callback threads and journals, and their factory.
#include "FakeApi.h"

namespace ApiTest {

void ApiJournal::Add(ApiCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<ApiCall> ApiJournal::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// Iterates over the copy that Calls() returns, so mutex_ is not held here. Taking it as well would
// deadlock, as std::mutex is not recursive.
std::vector<std::string> ApiJournal::Names() const {
    std::vector<std::string> names;
    for (const ApiCall& call : Calls()) names.push_back(call.name);
    return names;
}

ApiCall ApiJournal::Last(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->name == name) return *it;
    return ApiCall{};
}

int ApiJournal::Count(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const ApiCall& c) { return c.name == name; }));
}

int ApiJournal::ResultOf(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
}

CallbackThread::CallbackThread() {
    // Started in the constructor body, once the mutex, queue and flags that the loop uses are
    // built.
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
            // Tested before the queue, so tasks still waiting at a stop are never run.
            if (stop_) return;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            // Marks the gap in which the queue may be empty while its last task still runs;
            // without it Flush() would return too early.
            busy_ = true;
            // Runs the task unlocked, so it can call Post() itself and other threads can queue
            // work meanwhile.
            lock.unlock();
            task();
            lock.lock();
            busy_ = false;
            wake_.notify_all();
        }
    });
}

CallbackThread::~CallbackThread() { Stop(); }

void CallbackThread::Post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    // The worker and Flush() callers wait on the same condition, so waking just one could miss the
    // worker.
    wake_.notify_all();
}

void CallbackThread::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return stop_ || (tasks_.empty() && !busy_); });
}

void CallbackThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        tasks_.clear();
        wake_.notify_all();
    }
    // Joins outside the lock, because the worker needs mutex_ to finish its current task. The
    // joinable test makes a second Stop() harmless, as when the destructor follows Release().
    if (thread_.joinable()) thread_.join();
}

void FakeTraderApi::Callback(std::function<void(TradeApi::CThostFtdcTraderSpi&)> f) {
    thread_.Post([this, f = std::move(f)] {
        // Reads the handler when the task runs, not when it is posted; with none registered, f is
        // skipped.
        if (TradeApi::CThostFtdcTraderSpi* spi = spi_.load()) f(*spi);
    });
}

void FakeTraderApi::Release() {
    thread_.Stop();  // no callback runs after this returns
    journal_->Add({"Release", 0, {}});
    // Trader() checks this flag before handing out its raw pointer. The journal outlives the
    // object through the factory's shared_ptr.
    journal_->released = true;
    delete this;
}

void FakeMdApi::Callback(std::function<void(TradeApi::CThostFtdcMdSpi&)> f) {
    thread_.Post([this, f = std::move(f)] {
        if (TradeApi::CThostFtdcMdSpi* spi = spi_.load()) f(*spi);
    });
}

void FakeMdApi::Release() {
    thread_.Stop();
    journal_->Add({"Release", 0, {}});
    journal_->released = true;
    delete this;
}

int FakeMdApi::Instruments(const char* name, char* ids[], int count) {
    std::string joined;
    // Ids "a", "b", "c" give "a,b,c"; a count of 0 gives an empty text.
    for (int i = 0; i < count; ++i) joined += (i ? "," : "") + std::string(ids[i]);
    journal_->Add({name, 0, joined});
    return journal_->ResultOf(name);
}

TradeApi::CThostFtdcTraderApi* FakeApiFactory::CreateTraderApi(const std::string& flowPath, bool useLibrary) {
    // Refuses before a journal is made, so traderJournals does not grow.
    if (refuseTrader) return nullptr;
    auto journal = std::make_shared<ApiJournal>();
    journal->flowPath = flowPath;
    journal->useLibrary = useLibrary;
    // A copy: later changes to the factory's results affect only objects made afterwards.
    journal->results = results;
    std::lock_guard<std::mutex> lock(mutex_);
    traderJournals.push_back(journal);
    return trader_ = new FakeTraderApi(journal);
}

TradeApi::CThostFtdcMdApi* FakeApiFactory::CreateMdApi(const std::string& flowPath, bool udp, bool useLibrary) {
    auto journal = std::make_shared<ApiJournal>();
    journal->flowPath = flowPath;
    journal->udp = udp;
    journal->useLibrary = useLibrary;
    journal->results = results;
    std::lock_guard<std::mutex> lock(mutex_);
    mdJournals.push_back(journal);
    return md_ = new FakeMdApi(journal);
}

FakeTraderApi* FakeApiFactory::Trader() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The last journal belongs to trader_, since both are set under this lock. The pointer is not
    // cleared on release, so the flag decides.
    return traderJournals.empty() || traderJournals.back()->released ? nullptr : trader_;
}

FakeMdApi* FakeApiFactory::Md() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mdJournals.empty() || mdJournals.back()->released ? nullptr : md_;
}

}  // namespace ApiTest
