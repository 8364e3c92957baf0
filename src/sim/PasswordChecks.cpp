// Password checks and hashes on workers, in turn per investor.
#include "sim/PasswordChecks.h"

#include <string.h>

#include "platform/FailurePause.h"

namespace Sim {

GivenPassword::GivenPassword(GivenPassword&& other) noexcept : text_(other.text_) { other.Wipe(); }

GivenPassword& GivenPassword::operator=(GivenPassword&& other) noexcept {
    if (this == &other) return *this;
    Wipe();
    text_ = other.text_;
    other.Wipe();
    return *this;
}

void GivenPassword::Wipe() {
    ::explicit_bzero(text_.data(), text_.capacity());
    text_.clear();
}

PasswordChecks::PasswordChecks(Post post, LoginThrottle& logins, int cost, unsigned workers)
    : post_(std::move(post)), logins_(logins), cost_(cost), maxWorkers_(workers) {}

PasswordChecks::~PasswordChecks() { Stop(); }

void PasswordChecks::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    for (auto& [id, worker] : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
}

void PasswordChecks::Check(PasswordCheck check, std::function<void(PasswordOutcome&)> then) {
    auto job = std::make_shared<Job>();
    const std::string investor = check.investor;
    job->check = std::move(check);
    job->then = std::move(then);
    Investor& in = investors_[investor];
    in.waiting.push_back(std::move(job));
    if (!in.busy) Next(investor);
}

void PasswordChecks::Next(const std::string& investor) {
    auto it = investors_.find(investor);
    if (it == investors_.end()) return;
    while (!it->second.waiting.empty()) {
        std::shared_ptr<Job> job = std::move(it->second.waiting.front());
        it->second.waiting.pop_front();
        if (Paused(job->check)) {
            // Paused by the investor's wrong passwords: answered unchecked. The answer may
            // start another check of the investor's, which waits behind those here.
            job->outcome.result = PasswordOutcome::Result::Paused;
            job->then(job->outcome);
            it = investors_.find(investor);
            if (it == investors_.end()) return;
            continue;
        }
        // The account's passwords as they stand now, for the workers.
        for (PasswordCheck::Pair& pair : job->check.pairs)
            if (pair.password) pair.fixed = *pair.password;
        if (job->check.alongside) job->outcome.alongside = *job->check.alongside;
        it->second.busy = true;
        // Passwords as the configuration file gives them are compared at once; a hash is
        // checked, or made, on a worker.
        bool slow = !job->check.fresh.Text().empty();
        for (const PasswordCheck::Pair& pair : job->check.pairs) slow = slow || pair.fixed.IsHashed();
        if (!slow || maxWorkers_ == 0) {
            Work(*job);
            Finish(job);
            return;
        }
        bool start = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            queue_.push_back(std::move(job));
            // Every job queued has a worker that takes it, as many as may run.
            start = alive_ - busy_ < queue_.size() && alive_ < maxWorkers_;
            alive_ += start;
        }
        if (start) {
            std::thread worker([this] { WorkerLoop(); });
            const std::thread::id id = worker.get_id();
            workers_.emplace(id, std::move(worker));
        }
        return;
    }
    investors_.erase(it);
}

void PasswordChecks::WorkerLoop() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || queue_.empty()) {
                --alive_;
                break;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
        }
        Work(*job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        post_([this, job] { Finish(job); });
    }
    // Joined by the broker's thread, after the outcomes this worker posted.
    post_([this, id = std::this_thread::get_id()] { Joined(id); });
}

void PasswordChecks::Joined(std::thread::id worker) {
    auto it = workers_.find(worker);
    if (it == workers_.end()) return;
    it->second.join();
    workers_.erase(it);
}

void PasswordChecks::Work(Job& job) const {
    PasswordCheck& check = job.check;
    PasswordOutcome& out = job.outcome;
    out.result = PasswordOutcome::Result::Right;
    for (std::size_t i = 0; i < check.pairs.size(); ++i) {
        if (check.pairs[i].fixed.Matches(check.pairs[i].given.Text())) continue;
        out.result = PasswordOutcome::Result::Wrong;
        out.wrong = i;
        break;
    }
    // Nothing given, and no password read for the check, is kept past it.
    for (PasswordCheck::Pair& pair : check.pairs) {
        pair.given.Wipe();
        pair.fixed = Secret();
    }
    if (out.result == PasswordOutcome::Result::Right && !check.fresh.Text().empty()) {
        out.fresh = Secret::Configured(check.fresh.Text());
        if (!out.fresh.Harden(cost_, &out.freshError) ||
            (check.alongside && !out.alongside.Harden(cost_, &out.freshError)))
            out.fresh = out.alongside = Secret();
    } else {
        out.alongside = Secret();
    }
    check.fresh.Wipe();
}

PasswordChecks::Count PasswordChecks::CountOf(const PasswordCheck& check, std::size_t pair) {
    // A log-in's first password is the trading password, whose count the fronts share.
    if (check.pause == PasswordCheck::Pause::Login && pair == 0) return {logins_, check.investor};
    return {secrets_, check.investor + '\n' + check.pairs[pair].name};
}

bool PasswordChecks::Paused(const PasswordCheck& check) {
    for (std::size_t i = 0; i < check.pairs.size(); ++i) {
        const Count count = CountOf(check, i);
        if (!count.throttle.Allowed(count.key)) return true;
    }
    return false;
}

void PasswordChecks::Finish(const std::shared_ptr<Job>& job) {
    const PasswordCheck& check = job->check;
    // Each password's count is its own: a right one forgets its own wrong ones only.
    if (job->outcome.result != PasswordOutcome::Result::Paused) {
        const bool wrong = job->outcome.result == PasswordOutcome::Result::Wrong;
        const std::size_t right = wrong ? job->outcome.wrong : check.pairs.size();
        for (std::size_t i = 0; i < right; ++i) {
            const Count count = CountOf(check, i);
            count.throttle.Succeeded(count.key);
        }
        if (wrong) {
            const Count count = CountOf(check, right);
            count.throttle.Failed(count.key, true);
            Say(check, right);
        }
    }
    job->then(job->outcome);
    auto it = investors_.find(check.investor);
    if (it == investors_.end()) return;
    it->second.busy = false;
    Next(check.investor);
}

void PasswordChecks::Say(const PasswordCheck& check, std::size_t wrong) {
    const Count count = CountOf(check, wrong);
    const int failures = count.throttle.Failures(count.key);
    const auto pause = Platform::FailurePause::After(failures);
    std::string line = check.who + ": investor " + check.investor + ": wrong " + check.pairs[wrong].name + " (" +
                       check.what + "), " + std::to_string(failures) + " wrong in a row";
    if (pause.count() > 0)
        line += ": what asks for its " + check.pairs[wrong].name + " is not checked for " +
                std::to_string(pause.count()) + " s";
    wrongLines_.Say(line);
}

}  // namespace Sim
