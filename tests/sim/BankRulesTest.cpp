// The bank's rules as the broker keeps them against a client of our own that sets every
// flag a bank request carries: the passwords checked whatever the flags say, an amount it
// cannot take refused before any password is checked, wrong passwords paced per investor
// and logged without the password, no password said back in any answer, the slow checks
// kept off the thread that serves every other investor, and no password a client gave
// left in the broker's memory, nor any password of its configuration file.
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "BrokerProgram.h"
#include "PortHold.h"
#include "RawClient.h"
#include "Sanitizer.h"
#include "platform/AtomicFile.h"
#include "sim/PasswordHash.h"

using namespace SimTest;
using namespace TradeApi;

namespace BankRules {

// Passwords of the tests, none of them any investor's: a copy of one in an answer is
// found wherever it lies.
constexpr const char* kWrongFund = "guess-fund-7731";
constexpr const char* kWrongBank = "guess-bank-4402";

enum class Kind { ToFutures, ToBank, Balance };

const char* Name(Kind k) {
    return k == Kind::ToFutures ? "bank to futures" : k == Kind::ToBank ? "futures to bank" : "bank balance";
}

// Whether the bytes of a field hold `text` anywhere.
template <class Field>
bool Holds(const Field& field, const std::string& text) {
    const auto* bytes = reinterpret_cast<const char*>(&field);
    return std::string(bytes, sizeof field).find(text) != std::string::npos;
}

template <class Field>
bool PasswordsEmpty(const Field& field) {
    static const char zeros[sizeof field.Password] = {};
    return std::memcmp(field.Password, zeros, sizeof field.Password) == 0 &&
           std::memcmp(field.BankPassWord, zeros, sizeof field.BankPassWord) == 0;
}

// What a request said back (an answer's or a return's field) shows of the passwords sent:
// "" when nothing.
template <class Field>
std::string Said(const Field& field, const std::string& fund, const std::string& bank) {
    if (!PasswordsEmpty(field)) return "a password field is not empty";
    for (const std::string& p : {fund, bank})
        if (!p.empty() && Holds(field, p)) return "it holds the password " + p;
    return "";
}

// A bank request with every field a hostile client may set.
template <class Field>
void FillHostile(Field& f, const char* code, char secuFlag, char bankFlag, const std::string& fund,
                 const std::string& bank) {
    Put(f.TradeCode, code);
    Put(f.BankID, "1");
    Put(f.BankBranchID, "0000");
    Put(f.BrokerID, "9999");
    Put(f.BrokerBranchID, "0000");
    Put(f.TradeDate, "20240102");
    Put(f.TradeTime, "10:00:00");
    Put(f.BankSerial, "999");
    Put(f.TradingDay, "20240102");
    f.PlateSerial = 5;
    f.LastFragment = '0';
    f.SessionID = 12345;
    f.FutureSerial = 6;
    f.InstallID = 7;
    Put(f.UserID, "000001");
    Put(f.DeviceID, "PC");
    Put(f.BrokerIDByBank, "9999");
    f.RequestID = 88;
    Put(f.CustomerName, "演示账户");
    f.IdCardType = '1';
    Put(f.IdentifiedCardNo, "110101199001010011");
    f.CustType = '0';
    Put(f.BankAccount, "6222020200000000001");
    Put(f.AccountID, "000001");
    Put(f.Password, fund);
    Put(f.BankPassWord, bank);
    f.VerifyCertNoFlag = '0';
    Put(f.CurrencyID, "RMB");
    Put(f.Digest, "digest");
    f.BankAccType = '1';
    f.BankSecuAccType = '1';
    Put(f.BankSecuAcc, "000001");
    f.SecuPwdFlag = secuFlag;
    f.BankPwdFlag = bankFlag;
    Put(f.OperNo, "op");
    f.TID = 77;
}

// What the broker answered one request: its error (0: taken), and what the answers and the
// return said of the passwords ("" when nothing).
struct Answered {
    int error = -1;
    std::string said;
};

// Sends the request and waits for all it brings: a refusal's error answer and error
// return, or the bank's return.
Answered Send(TraderClient& c, Kind kind, char secuFlag, char bankFlag, const std::string& fund,
              const std::string& bank, double amount = 10) {
    const char* rsp = kind == Kind::ToFutures ? "OnRspFromBankToFutureByFuture"
                      : kind == Kind::ToBank  ? "OnRspFromFutureToBankByFuture"
                                              : "OnRspQueryBankAccountMoneyByFuture";
    const char* errRtn = kind == Kind::ToFutures ? "OnErrRtnBankToFutureByFuture"
                         : kind == Kind::ToBank  ? "OnErrRtnFutureToBankByFuture"
                                                 : "OnErrRtnQueryBankBalanceByFuture";
    const char* rtn = kind == Kind::ToFutures ? "OnRtnFromBankToFutureByFuture"
                      : kind == Kind::ToBank  ? "OnRtnFromFutureToBankByFuture"
                                              : "OnRtnQueryBankBalanceByFuture";
    const std::size_t errors = c.rec.Count(errRtn), results = c.rec.Count(rtn);
    const int id = c.NextId();
    int sent = -1;
    if (kind == Kind::Balance) {
        CThostFtdcReqQueryAccountField f{};
        FillHostile(f, "204002", secuFlag, bankFlag, fund, bank);
        sent = c.api->ReqQueryBankAccountMoneyByFuture(&f, id);
    } else {
        CThostFtdcReqTransferField f{};
        FillHostile(f, kind == Kind::ToFutures ? "202001" : "202002", secuFlag, bankFlag, fund, bank);
        f.TradeAmount = amount;
        f.FutureFetchAmount = amount;
        f.FeePayFlag = '0';
        sent = kind == Kind::ToFutures ? c.api->ReqFromBankToFutureByFuture(&f, id)
                                       : c.api->ReqFromFutureToBankByFuture(&f, id);
    }
    Answered a;
    if (sent != 0) return a;
    // A refusal: the error answer, then the error return; a transfer taken: its return.
    const bool done = c.rec.WaitFor([&](const std::vector<Event>& ev) {
        std::size_t e = 0, r = 0;
        bool refused = false;
        for (const Event& x : ev) {
            refused = refused || (x.name == rsp && x.requestId == id);
            e += x.name == errRtn;
            r += x.name == rtn;
        }
        return (refused && e > errors) || r > results;
    });
    if (!done) return a;
    for (const Event& e : c.rec.All(rsp)) {
        if (e.requestId != id) continue;
        a.error = e.ErrorId();
        a.said += kind == Kind::Balance ? Said(e.As<CThostFtdcReqQueryAccountField>(), fund, bank)
                                        : Said(e.As<CThostFtdcReqTransferField>(), fund, bank);
    }
    if (a.error > 0) {
        const Event e = c.rec.All(errRtn).back();
        if (e.ErrorId() != a.error) a.said += "the error return says " + std::to_string(e.ErrorId());
        a.said += kind == Kind::Balance ? Said(e.As<CThostFtdcReqQueryAccountField>(), fund, bank)
                                        : Said(e.As<CThostFtdcReqTransferField>(), fund, bank);
        return a;
    }
    const Event e = c.rec.All(rtn).back();
    if (kind == Kind::Balance) {
        const auto n = e.As<CThostFtdcNotifyQueryAccountField>();
        a.error = n.ErrorID;
        a.said += Said(n, fund, bank);
    } else {
        const auto r = e.As<CThostFtdcRspTransferField>();
        a.error = r.ErrorID;
        a.said += Said(r, fund, bank);
    }
    return a;
}

class BankRulesTest : public BrokerTest {
protected:
    void SetUp() override {
        StartBroker();
        client = LoggedIn();
    }

    std::unique_ptr<TraderClient> client;
};

// Every combination of the two flags ('0' not checked, '1' in clear, '2' encrypted, and a
// value the API does not define), with the passwords empty, wrong or right: a transfer or
// a balance query is taken only when the fund password is right and, where the bank
// account has a password, the bank password too when money leaves the bank or its balance
// is asked; a bank password given is checked also when money goes to the bank. Nothing
// answered says a password back, and no money moves on a refusal.
TEST_F(BankRulesTest, ThePasswordsAreCheckedWhateverTheFlagsSay) {
    TraderClient& c = *client;
    struct Passwords {
        const char* what;
        std::string fund, bank;
        int toFutures, toBank, balance;  // the broker's answer to each kind
    } passwords[] = {
        {"both empty", "", "", 132, 132, 132},
        {"a wrong fund password", kWrongFund, "123456", 132, 132, 132},
        {"a right fund password, no bank password", "123456", "", 133, 0, 133},
        {"a right fund password, a wrong bank password", "123456", kWrongBank, 133, 133, 133},
        {"both right", "123456", "123456", 0, 0, 0},
    };
    int deposits = 0, withdrawals = 0;
    for (const char secuFlag : {'0', '1', '2', 'x'}) {
        for (const char bankFlag : {'0', '1', '2', 'x'}) {
            for (const Passwords& p : passwords) {
                for (const Kind kind : {Kind::ToFutures, Kind::ToBank, Kind::Balance}) {
                    SCOPED_TRACE(std::string(Name(kind)) + ", SecuPwdFlag '" + secuFlag + "', BankPwdFlag '" +
                                 bankFlag + "', " + p.what);
                    const Answered a = Send(c, kind, secuFlag, bankFlag, p.fund, p.bank);
                    const int expected =
                        kind == Kind::ToFutures ? p.toFutures : kind == Kind::ToBank ? p.toBank : p.balance;
                    EXPECT_EQ(a.error, expected);
                    EXPECT_EQ(a.said, "");
                    if (a.error == 0 && kind == Kind::ToFutures) ++deposits;
                    if (a.error == 0 && kind == Kind::ToBank) ++withdrawals;
                    // A right query forgets the wrong tries: the pause is tested on its own.
                    if (expected != 0) {
                        ASSERT_EQ(Send(c, Kind::Balance, '1', '1', "123456", "123456").error, 0);
                    }
                }
            }
        }
    }
    const auto funds = Funds(c);
    EXPECT_DOUBLE_EQ(funds.Deposit, deposits * 10.0);
    EXPECT_DOUBLE_EQ(funds.Withdraw, withdrawals * 10.0);
}

// An amount the broker cannot take is refused before any password is checked: the
// answer is the same whatever the passwords, and no wrong password is counted.
TEST_F(BankRulesTest, AnAmountItCannotTakeSaysNothingOfThePasswords) {
    TraderClient& c = *client;
    const double amounts[] = {0, -10, 0.001, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 1e13};
    for (const Kind kind : {Kind::ToFutures, Kind::ToBank}) {
        for (const double amount : amounts) {
            for (const std::string& fund : {std::string(kWrongFund), std::string("123456")}) {
                SCOPED_TRACE(std::string(Name(kind)) + " of " + std::to_string(amount) + " with fund password " + fund);
                const Answered a = Send(c, kind, '1', '1', fund, "123456", amount);
                EXPECT_EQ(a.error, 135);
                EXPECT_EQ(a.said, "");
            }
        }
    }
    // Twelve wrong fund passwords went with them: none was counted.
    EXPECT_EQ(Send(c, Kind::ToFutures, '1', '1', kWrongFund, "123456").error, 132);
    EXPECT_EQ(Send(c, Kind::ToFutures, '1', '1', "123456", "123456").error, 0);
}

// Amounts are whole fen: anything finer is refused, however small or large, and every
// whole-fen amount within the bank's balance is taken to the fen.
TEST_F(BankRulesTest, AmountsAreWholeFenAndEveryWholeFenAmountIsTaken) {
    client.reset();
    broker->Stop();
    broker.reset();
    Sim::BrokerOptions o = Options();
    for (Sim::BankAccountConfig& bank : o.config.investors[0].bankAccounts) bank.balance = 2e9;
    StartBroker(o);
    auto c = LoggedIn();
    for (const double amount : {0.000000009, 0.004, 0.005, 10.001, 615061145.435, 999999999.999}) {
        SCOPED_TRACE(std::to_string(amount));
        EXPECT_EQ(Send(*c, Kind::ToFutures, '1', '1', "123456", "123456", amount).error, 135);
    }
    double taken = 0;
    for (const double amount : {0.01, 0.07, 19.99, 615061145.43, 999999999.99}) {
        SCOPED_TRACE(std::to_string(amount));
        EXPECT_EQ(Send(*c, Kind::ToFutures, '1', '1', "123456", "123456", amount).error, 0);
        taken += amount;
    }
    EXPECT_NEAR(Funds(*c).Deposit, taken, 0.001);
}

// Wrong passwords of one investor are paced as its log-ins are, from whatever session:
// from the third wrong fund password in a row what asks for it is not checked for a pause
// (a right one is refused then too, unchecked), which a right one after the pause ends.
// Each wrong one is logged, without the password. A paused investor's log-ins and another
// investor's transfers go on.
TEST_F(BankRulesTest, WrongPasswordsArePacedAndLoggedWithoutThePassword) {
    LogCapture log;
    TraderClient& c = *client;
    auto other = LoggedIn();
    EXPECT_EQ(Send(c, Kind::ToFutures, '1', '0', kWrongFund, "123456").error, 132);
    EXPECT_EQ(Send(*other, Kind::Balance, '0', '0', kWrongFund, kWrongBank).error, 132);
    EXPECT_EQ(Send(c, Kind::ToBank, '0', '0', kWrongFund, "").error, 132);
    const Answered paused = Send(*other, Kind::ToFutures, '1', '1', "123456", "123456");
    EXPECT_EQ(paused.error, 138) << "a right password during the pause was checked";
    EXPECT_EQ(paused.said, "");
    for (const Event& e : other->rec.All("OnRspFromBankToFutureByFuture"))
        if (e.ErrorId() == 138) {
            EXPECT_EQ(e.ErrorText(), Sim::Error::PasswordsPaused.text);
        }

    // The investor still logs in; its transfers pass again after the pause.
    TraderClient third(broker->TradeFront());
    ASSERT_TRUE(third.WaitConnected());
    EXPECT_EQ(third.Login().ErrorId(), 0);
    ASSERT_TRUE(log.WaitFor("is not checked for 1 s"));
    int answer = 138;
    for (int tries = 0; tries < 100 && answer == 138; ++tries) {
        ::usleep(100000);
        answer = Send(c, Kind::Balance, '1', '1', "123456", "123456").error;
    }
    EXPECT_EQ(answer, 0) << "still paused";
    EXPECT_EQ(log.Count("wrong fund password"), 3u);
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(kWrongFund), std::string::npos) << line;
        EXPECT_EQ(line.find(kWrongBank), std::string::npos) << line;
        EXPECT_EQ(line.find("123456"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains("investor 000001: wrong fund password (a transfer from the bank), 1 wrong in a row"));
}

// The bank password has a count of its own: right fund passwords, a change of the fund
// password to itself and log-ins between its wrong ones forget none of them, and from the
// third wrong one in a row the right one is refused unchecked.
TEST_F(BankRulesTest, WrongBankPasswordsArePacedWhateverOtherDoorsOpenBetween) {
    TraderClient& c = *client;
    auto keepFundPassword = [&] {
        return c.Ask("OnRspTradingAccountPasswordUpdate", [&](int id) {
            CThostFtdcTradingAccountPasswordUpdateField f{};
            Put(f.BrokerID, "9999");
            Put(f.AccountID, "000001");
            Put(f.OldPassword, "123456");
            Put(f.NewPassword, "123456");
            return c.api->ReqTradingAccountPasswordUpdate(&f, id);
        });
    };
    // The other doors open before each wrong one: the right one then comes within the
    // first pause, however slow the doors were.
    for (int i = 0; i < Sim::LoginThrottle::kFreeFailures; ++i) {
        const auto changed = keepFundPassword();
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].ErrorId(), 0);
        EXPECT_EQ(Send(c, Kind::ToBank, '1', '0', "123456", "").error, 0) << "a transfer asking no bank password";
        EXPECT_NE(LoggedIn(), nullptr);
        EXPECT_EQ(Send(c, Kind::Balance, '1', '1', "123456", kWrongBank).error, 133) << i;
    }
    EXPECT_EQ(Send(c, Kind::Balance, '1', '1', "123456", "123456").error, 138);
}

// Guesses at one investor's passwords from four sessions, each checked against a slow
// hash, hold up no other investor: another investor logs in and has its funds answered
// while the first guess is still being checked (a check takes the workers seconds). One investor's guesses are checked one after the other,
// the fourth meeting the pause the first three made: guesses at the fund password by
// transfers from its logged-in sessions, then guesses at its trading password by logins.
TEST_F(BankRulesTest, GuessesCheckedAgainstASlowHashHoldUpNoOtherInvestor) {
    client.reset();
    broker->Stop();
    broker.reset();
    // The cost: the lowest whose hash takes this machine, as loaded as it is now, at least
    // two seconds (the highest at most). A slow hash is what is judged, and a hash of the
    // highest cost takes seconds on a quiet machine but half a minute on a loaded one (37 s
    // seen under the sanitizers with the tests run side by side), where the test's nine
    // checks one after the other outran every wait. An answer that waits for such hashes is
    // given the time a few of them take, on top of the usual wait. What is judged is the
    // order of the answers (the other investor's first), never how soon a guess is answered.
    int cost = Sim::kDefaultPasswordCost;
    std::chrono::milliseconds hashTime{0};
    for (;; ++cost) {
        const auto started = std::chrono::steady_clock::now();
        ASSERT_FALSE(Sim::HashPassword("one of this cost", cost).empty());
        hashTime = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        if (hashTime >= std::chrono::seconds(2) || cost == Sim::kMaxPasswordCost) break;
    }
    ASSERT_GE(hashTime, std::chrono::seconds(1)) << "no cost makes a slow hash here";
    Sim::BrokerOptions o = Options();
    o.core.passwordCost = cost;
    StartBroker(o);
    const auto slowWait = std::chrono::seconds(20) + 4 * hashTime;
    std::vector<std::unique_ptr<TraderClient>> sessions;
    for (int i = 0; i < 4; ++i) sessions.push_back(LoggedIn());
    // Both passwords of the investor become hashes of that cost.
    const auto changed = sessions[0]->Ask("OnRspTradingAccountPasswordUpdate", [&](int id) {
        CThostFtdcTradingAccountPasswordUpdateField f{};
        Put(f.BrokerID, "9999");
        Put(f.AccountID, "000001");
        Put(f.OldPassword, "123456");
        Put(f.NewPassword, "slow-fund-0091");
        return sessions[0]->api->ReqTradingAccountPasswordUpdate(&f, id);
    }, slowWait);
    ASSERT_EQ(changed.size(), 1u);
    ASSERT_EQ(changed[0].ErrorId(), 0);

    struct Round {
        const char* what;
        bool logins;  // else transfers
        const char* answer;
        std::multiset<int> errors;
    } rounds[] = {
        {"fund password guessed by transfers", false, "OnRspFromBankToFutureByFuture", {132, 132, 132, 138}},
        {"trading password guessed by logins", true, "OnRspUserLogin", {3, 3, 3, 75}},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        std::vector<std::unique_ptr<TraderClient>> guessers;
        if (!round.logins) {
            guessers = std::move(sessions);
            for (auto& g : guessers) {
                CThostFtdcReqTransferField f = Transfer("202001", 10, kWrongFund);
                ASSERT_EQ(g->api->ReqFromBankToFutureByFuture(&f, g->NextId()), 0);
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                guessers.push_back(std::make_unique<TraderClient>(broker->TradeFront()));
                ASSERT_TRUE(guessers.back()->WaitConnected());
            }
            for (auto& g : guessers) {
                CThostFtdcReqUserLoginField f{};
                Put(f.BrokerID, "9999");
                Put(f.UserID, "000001");
                Put(f.Password, kWrongFund);
                ASSERT_EQ(g->api->ReqUserLogin(&f, g->NextId()), 0);
            }
        }
        auto answered = [&] {
            std::size_t n = 0;
            for (auto& g : guessers) n += g->rec.Count(round.answer);
            return n;
        };
        TraderClient other(broker->TradeFront());
        ASSERT_TRUE(other.WaitConnected());
        EXPECT_EQ(other.Login("000002", "888888", "9999", "246810").ErrorId(), 0);
        EXPECT_NEAR(Funds(other).Balance, 500000, 1e-6);
        EXPECT_EQ(answered(), 0u) << "the other investor was served only after a guess was checked";

        std::multiset<int> errors;
        for (auto& g : guessers) {
            ASSERT_TRUE(g->rec.WaitCount(round.answer, 1, slowWait));
            errors.insert(g->rec.All(round.answer)[0].ErrorId());
        }
        EXPECT_EQ(errors, round.errors);
    }
}

// Where the text lies in the writable memory of the process (its heap, stacks and data,
// freed memory included): one line per copy found, "" when none.
std::string CopiesIn(pid_t pid, const std::string& text) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (mem < 0) return "cannot read the memory of process " + std::to_string(pid);
    std::string found, chunk;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
        const std::size_t dash = range.find('-');
        const unsigned long long begin = std::stoull(range.substr(0, dash), nullptr, 16);
        const unsigned long long end = std::stoull(range.substr(dash + 1), nullptr, 16);
        // In pieces that overlap by the text's length, so that none is cut in two.
        constexpr std::size_t kPiece = 1 << 20;
        for (unsigned long long at = begin; at < end; at += kPiece) {
            const std::size_t size = static_cast<std::size_t>(std::min<unsigned long long>(kPiece + text.size(), end - at));
            chunk.resize(size);
            const ssize_t got = ::pread(mem, chunk.data(), size, static_cast<off_t>(at));
            if (got <= 0) break;
            chunk.resize(static_cast<std::size_t>(got));
            if (chunk.find(text) != std::string::npos) found += line + "\n";
        }
    }
    ::close(mem);
    return found;
}

// What clients give the broker is wiped once used: no password a client sent (wrong
// ones of a login, of a transfer, of a balance query and of a password change, and the
// new fund password, kept only as its hash) is left anywhere in the broker's memory once
// its requests are answered.
TEST(BankRulesProgram, NoPasswordAClientGaveIsLeftInTheBrokersMemory) {
    if (VxTest::UnderSanitizer())
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory aside and reserves terabytes to search";
    DataFolder data;
    const VxTest::PortHold trade, md;
    Program broker(Arguments(data.Path(), trade.Port(), md.Port()));
    auto c = LoggedInTo(trade.Port());
    const std::string loginGuess = "guess-login-5190", oldGuess = "guess-old-6604", fresh = "fresh-fund-2283";
    {
        TraderClient guesser("tcp://127.0.0.1:" + std::to_string(trade.Port()));
        ASSERT_TRUE(guesser.WaitConnected());
        EXPECT_EQ(guesser.Login("000001", loginGuess).ErrorId(), 3);
    }
    EXPECT_EQ(Send(*c, Kind::ToFutures, '1', '1', kWrongFund, "123456").error, 132);
    EXPECT_EQ(Send(*c, Kind::Balance, '1', '1', "123456", kWrongBank).error, 133);
    auto change = [&](const std::string& old, const std::string& next) {
        const auto a = c->Ask("OnRspTradingAccountPasswordUpdate", [&](int id) {
            CThostFtdcTradingAccountPasswordUpdateField f{};
            Put(f.BrokerID, "9999");
            Put(f.AccountID, "000001");
            Put(f.OldPassword, old);
            Put(f.NewPassword, next);
            return c->api->ReqTradingAccountPasswordUpdate(&f, id);
        });
        return a.empty() ? -1 : a[0].ErrorId();
    };
    EXPECT_EQ(change("123456", fresh), 0);
    EXPECT_EQ(change(oldGuess, "never-set-0000"), 14);
    EXPECT_EQ(Send(*c, Kind::ToFutures, '1', '1', fresh, "123456").error, 0);
    for (const std::string& given : {loginGuess, std::string(kWrongFund), std::string(kWrongBank), oldGuess,
                                     std::string("never-set-0000"), fresh})
        EXPECT_EQ(CopiesIn(broker.Pid(), given), "") << given << " is left in the broker's memory";
}

// The passwords of the configuration file (log-in, fund, one-time and bank, short and
// long) are kept only as hashes once the broker program read them: none is anywhere in
// its memory, and each still opens what it guards.
TEST(BankRulesProgram, NoPasswordOfTheConfigurationIsKeptInClear) {
    if (VxTest::UnderSanitizer())
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory aside and reserves terabytes to search";
    const std::string login = "cfg-login-5521-longer-than-sso", fund = "cfg-fund-8830",
                      otp = "cfg-otp-1187", bank = "cfg-bank-2264-longer-than-sso";
    DataFolder data, folder;
    std::filesystem::create_directories(folder.Path());
    const std::string config = folder.Path() + "/simbroker.xml";
    std::string error;
    ASSERT_TRUE(Platform::WriteFileAtomic(
        config,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBroker BrokerID=\"9999\">\n"
        "  <Investor ID=\"000001\" Password=\"" + login + "\" FundPassword=\"" + fund + "\" OneTimePassword=\"" + otp +
            "\">\n    <BankAccount BankID=\"1\" Account=\"6222020200000000001\" Password=\"" + bank +
            "\" Balance=\"1000000\"/>\n  </Investor>\n</SimBroker>\n",
        &error, 0600))
        << error;
    const VxTest::PortHold trade, md;
    std::vector<std::string> args = Arguments(data.Path(), trade.Port(), md.Port());
    args.insert(args.end(), {"--config", config});
    Program broker(args);
    TraderClient c("tcp://127.0.0.1:" + std::to_string(trade.Port()));
    ASSERT_TRUE(c.WaitConnected()) << broker.Said();
    for (const std::string& secret : {login, fund, otp, bank})
        EXPECT_EQ(CopiesIn(broker.Pid(), secret), "") << secret << " is kept in the broker's memory";

    EXPECT_EQ(c.Login("000001", login, "9999", "cfg-otp-0000").ErrorId(), 3);
    ASSERT_EQ(c.Login("000001", login, "9999", otp).ErrorId(), 0) << broker.Said();
    EXPECT_EQ(Send(c, Kind::Balance, '1', '1', fund, kWrongBank).error, 133);
    EXPECT_EQ(Send(c, Kind::Balance, '1', '1', fund, bank).error, 0);
}

}  // namespace BankRules
