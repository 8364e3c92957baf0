// The broker's one way to check a password an investor gives, and to hash a new one. A
// check against a salted hash takes a core tens of milliseconds (more at a higher
// --password-cost), which on the broker's thread would hold up every other investor's
// requests: such checks and hashes run on workers of their own, and their outcome comes
// back on the broker's thread (a password still as the configuration file gives it is
// compared at once). The workers are started when such work comes and end when none is
// left, so that an idle broker has no thread but its own (a test forks beside it). One
// investor's checks run one after the other in the order they came, and no investor has
// more than one on the workers, so another investor's check waits behind at most one of
// each. Each of an investor's secrets (trading password, one-time password, fund
// password, bank password) has its own count of wrong ones in a row (LoginThrottle: the
// trading password's is the log-ins'): at its turn a check is refused unchecked while the
// count of any password it asks for pauses it; a wrong password counts towards its own
// pause and is logged, without the password; a right one forgets its own count only, so
// that no other door's success clears a guess. What a check was given is wiped once it is
// checked. Everything but the workers' part runs on the broker's thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "sim/LoginThrottle.h"
#include "sim/PasswordHash.h"
#include "sim/SimLog.h"

namespace Sim {

// A string of a password, wiped (its whole buffer) when it goes.
class GivenPassword {
public:
    GivenPassword() = default;
    explicit GivenPassword(const char* text) : text_(text) {}
    GivenPassword(GivenPassword&& other) noexcept;
    GivenPassword& operator=(GivenPassword&& other) noexcept;
    GivenPassword(const GivenPassword&) = delete;
    ~GivenPassword() { Wipe(); }
    const std::string& Text() const { return text_; }
    // Overwrites it: it is empty from then on.
    void Wipe();

private:
    std::string text_;
};

struct PasswordCheck {
    // Login: the first pair is the trading password, counted with the log-ins (its answer
    // to a pause is the log-ins'); Fund: every pair is counted as its own secret.
    enum class Pause { Login, Fund };
    // A password and what was given for it, named for the log ("fund password").
    struct Pair {
        // An account's password, read when the check's turn comes (a change checked
        // before it may have replaced it); null: `fixed` (a bank account's, which does
        // not change).
        const Secret* password = nullptr;
        Secret fixed;
        GivenPassword given;
        std::string name;
    };

    std::string investor;
    Pause pause = Pause::Fund;
    std::vector<Pair> pairs;  // checked in this order: the first wrong one is the one told
    // A new password to hash once every pair matches ("" none: nothing to hash), and the
    // account's other password, kept with it: hashed too while it is still as the
    // configuration file gives it (null: none).
    GivenPassword fresh;
    const Secret* alongside = nullptr;
    // What the check is for and who asked, for the log ("a transfer to the bank",
    // "trading front: client 3 (127.0.0.1:40000)"), where each wrong password is told.
    std::string what, who;
};

struct PasswordOutcome {
    enum class Result { Right, Wrong, Paused };
    Result result = Result::Right;
    std::size_t wrong = 0;  // which pair was wrong
    // With a new password, when the passwords were right: its hash and the other
    // password's, or why they could not be made (then `fresh` is empty).
    Secret fresh, alongside;
    std::string freshError;
};

class PasswordChecks {
public:
    using Post = std::function<void(std::function<void()>)>;

    // `post` runs work on the broker's thread (called from the workers); `logins` is the
    // log-ins' pause; new passwords are hashed at `cost`; at most `workers` run at once.
    // With no workers every check runs at once on the broker's thread (a harness that has
    // no other thread).
    PasswordChecks(Post post, LoginThrottle& logins, int cost, unsigned workers = 2);
    ~PasswordChecks();
    PasswordChecks(const PasswordChecks&) = delete;
    PasswordChecks& operator=(const PasswordChecks&) = delete;

    // Checks in turn with the investor's other checks; `then` gets the outcome on the
    // broker's thread.
    void Check(PasswordCheck check, std::function<void(PasswordOutcome&)> then);
    // Ends the workers once the checks they are on are done; what waits is dropped (after
    // the broker's thread ended).
    void Stop();
    // Says how many log lines of wrong passwords were left out (once a second).
    void FlushLog() { wrongLines_.Flush(); }

private:
    struct Job {
        PasswordCheck check;
        std::function<void(PasswordOutcome&)> then;
        PasswordOutcome outcome;
    };
    struct Investor {
        std::deque<std::shared_ptr<Job>> waiting;
        bool busy = false;  // one of its jobs is on the workers
    };

    // Where the wrong ones of a check's password are counted.
    struct Count {
        LoginThrottle& throttle;
        std::string key;
    };
    Count CountOf(const PasswordCheck& check, std::size_t pair);
    // Whether a password the check asks for is paused.
    bool Paused(const PasswordCheck& check);
    // Starts the investor's next job, answering unchecked those its pause refuses.
    void Next(const std::string& investor);
    // On a worker.
    void Work(Job& job) const;
    // Back on the broker's thread.
    void Finish(const std::shared_ptr<Job>& job);
    // Logs a wrong password: which, for what, how many in a row and the pause it makes.
    void Say(const PasswordCheck& check, std::size_t wrong);
    // A worker: the jobs queued, until none is left.
    void WorkerLoop();
    // A worker that ended is joined (broker's thread).
    void Joined(std::thread::id worker);

    Post post_;
    LoginThrottle& logins_;
    LoginThrottle secrets_;  // the other secrets, by investor and name
    int cost_;
    LimitedLog wrongLines_{"wrong passwords"};
    std::unordered_map<std::string, Investor> investors_;
    const unsigned maxWorkers_;
    // Shared with the workers.
    std::mutex mutex_;
    std::deque<std::shared_ptr<Job>> queue_;
    unsigned alive_ = 0, busy_ = 0;  // workers running, and those of them on a job
    bool stopping_ = false;
    std::unordered_map<std::thread::id, std::thread> workers_;  // broker's thread
};

}  // namespace Sim
