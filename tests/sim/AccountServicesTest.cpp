// Bank-futures transfers (both ways, the bank balance, the transfer list and each kind
// of refusal) and password changes, kept across a restart of the broker; the sessions a
// changed password ends.
#include "RawClient.h"
#include "TradingHelpers.h"
#include "platform/AtomicFile.h"
#include "sim/Records.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

constexpr double kEps = 1e-6;

// What the data folder keeps of investor 000001's passwords.
std::string StoredCredentials(const std::string& folder) {
    std::string text;
    Platform::ReadWholeFile(folder + "/9999/000001/credentials.dat", text);
    return text;
}

// The error of a transfer of 10 yuan to the futures account with the fund password: of its
// refusal, or of the bank's answer (-1: neither came).
int TransferError(TraderClient& c, const std::string& fundPassword) {
    auto transfer = Transfer("202001", 10, fundPassword);
    const std::size_t before = c.rec.Count("OnRtnFromBankToFutureByFuture");
    const int id = c.NextId();
    if (c.api->ReqFromBankToFutureByFuture(&transfer, id) != 0) return -1;
    c.rec.WaitFor([&](const std::vector<Event>& ev) {
        std::size_t done = 0;
        for (const Event& e : ev) {
            if (e.name == "OnRspFromBankToFutureByFuture" && e.requestId == id) return true;
            done += e.name == "OnRtnFromBankToFutureByFuture";
        }
        return done > before;
    });
    for (const Event& e : c.rec.All("OnRspFromBankToFutureByFuture"))
        if (e.requestId == id) return e.ErrorId();
    auto done = c.rec.All("OnRtnFromBankToFutureByFuture");
    return done.size() > before ? done.back().As<CThostFtdcRspTransferField>().ErrorID : -1;
}

}  // namespace

TEST_F(DaysTest, TransfersBothWaysTheBankBalanceAndTheRefusals) {
    StartBroker(Day(2, data.Path()));
    auto c = LoggedIn();
    int session = c->rec.All("OnRspUserLogin").back().As<CThostFtdcRspUserLoginField>().SessionID;

    auto in = Transfer("202001", 1000.5, "123456");
    ASSERT_EQ(c->api->ReqFromBankToFutureByFuture(&in, c->NextId()), 0);
    ASSERT_TRUE(c->rec.WaitCount("OnRtnFromBankToFutureByFuture", 1));
    auto result = c->rec.All("OnRtnFromBankToFutureByFuture")[0].As<CThostFtdcRspTransferField>();
    EXPECT_EQ(result.ErrorID, 0);
    EXPECT_EQ(Platform::GbkToUtf8(result.ErrorMsg), "转账成功");
    EXPECT_EQ(result.SessionID, session);
    EXPECT_DOUBLE_EQ(result.TradeAmount, 1000.5);
    EXPECT_STREQ(result.Password, "") << "passwords are not sent back";

    auto out = Transfer("202002", 500, "123456");
    ASSERT_EQ(c->api->ReqFromFutureToBankByFuture(&out, c->NextId()), 0);
    ASSERT_TRUE(c->rec.WaitCount("OnRtnFromFutureToBankByFuture", 1));
    EXPECT_EQ(c->rec.All("OnRtnFromFutureToBankByFuture")[0].As<CThostFtdcRspTransferField>().ErrorID, 0);

    auto f = Funds(*c);
    EXPECT_NEAR(f.Deposit, 1000.5, kEps);
    EXPECT_NEAR(f.Withdraw, 500, kEps);
    EXPECT_NEAR(f.Balance, 1000500.5, kEps);

    auto balance = BalanceQuery("123456", '0');
    ASSERT_EQ(c->api->ReqQueryBankAccountMoneyByFuture(&balance, c->NextId()), 0);
    ASSERT_TRUE(c->rec.WaitCount("OnRtnQueryBankBalanceByFuture", 1));
    auto bank = c->rec.All("OnRtnQueryBankBalanceByFuture")[0].As<CThostFtdcNotifyQueryAccountField>();
    EXPECT_EQ(bank.ErrorID, 0);
    EXPECT_STREQ(bank.BankAccount, "6222020200000000001");
    EXPECT_NEAR(bank.BankUseAmount, 1000000 - 1000.5 + 500, kEps);

    // The bank refuses a transfer it has not the money for: a result with its error.
    auto tooMuch = Transfer("202001", 5000000, "123456");
    c->api->ReqFromBankToFutureByFuture(&tooMuch, c->NextId());
    ASSERT_TRUE(c->rec.WaitCount("OnRtnFromBankToFutureByFuture", 2));
    auto refusedByBank = c->rec.All("OnRtnFromBankToFutureByFuture")[1].As<CThostFtdcRspTransferField>();
    EXPECT_EQ(refusedByBank.ErrorID, 136);
    EXPECT_EQ(Platform::GbkToUtf8(refusedByBank.ErrorMsg), "CTP:银行账户余额不足");

    // The counter refuses requests it cannot take: an error answer and an error return.
    struct Refusal {
        const char* what;
        CThostFtdcReqTransferField request;
        bool toFutures;
        int id;
        const char* text;
    } refusals[] = {
        {"wrong fund password", Transfer("202001", 10, "000000"), true, 132, "CTP:资金密码错误"},
        {"no account at that bank", Transfer("202001", 10, "123456", "3"), true, 134, "CTP:未签约的银行账户"},
        {"no amount", Transfer("202001", 0, "123456"), true, 135, "CTP:转账金额错误"},
        {"more than can be withdrawn", Transfer("202002", 2000000, "123456"), false, 137, "CTP:可取资金不足"},
    };
    for (Refusal& r : refusals) {
        const char* answer = r.toFutures ? "OnRspFromBankToFutureByFuture" : "OnRspFromFutureToBankByFuture";
        auto events = c->Ask(answer, [&](int id) {
            return r.toFutures ? c->api->ReqFromBankToFutureByFuture(&r.request, id)
                               : c->api->ReqFromFutureToBankByFuture(&r.request, id);
        });
        ASSERT_EQ(events.size(), 1u) << r.what;
        EXPECT_EQ(events[0].ErrorId(), r.id) << r.what;
        EXPECT_EQ(events[0].ErrorText(), r.text) << r.what;
    }
    ASSERT_TRUE(c->rec.WaitCount("OnErrRtnBankToFutureByFuture", 3));
    ASSERT_TRUE(c->rec.WaitCount("OnErrRtnFutureToBankByFuture", 1));
    auto wrongBankPassword = BalanceQuery("999999", '1');
    auto events = c->Ask("OnRspQueryBankAccountMoneyByFuture", [&](int id) {
        return c->api->ReqQueryBankAccountMoneyByFuture(&wrongBankPassword, id);
    });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ErrorId(), 133);
    ASSERT_TRUE(c->rec.WaitCount("OnErrRtnQueryBankBalanceByFuture", 1));

    // The transfer list: what the bank answered, refusals of the bank included.
    auto list = Fields<CThostFtdcTransferSerialField>(c->Ask("OnRspQryTransferSerial", [&](int id) {
        CThostFtdcQryTransferSerialField q{};
        Put(q.BankID, "1");
        return c->api->ReqQryTransferSerial(&q, id);
    }));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].TradeCode, "202001");
    EXPECT_STREQ(list[1].TradeCode, "202002");
    EXPECT_EQ(list[2].ErrorID, 136);
    EXPECT_NE(list[0].FutureSerial, list[1].FutureSerial);

    // A restarted broker keeps the money and the bank's balance.
    c->Release();
    Restart(Day(2, data.Path()));
    c = LoggedIn();
    EXPECT_NEAR(Funds(*c).Balance, 1000500.5, kEps);
    balance = BalanceQuery("123456", '0');
    c->api->ReqQueryBankAccountMoneyByFuture(&balance, c->NextId());
    ASSERT_TRUE(c->rec.WaitCount("OnRtnQueryBankBalanceByFuture", 1));
    EXPECT_NEAR(c->rec.All("OnRtnQueryBankBalanceByFuture")[0].As<CThostFtdcNotifyQueryAccountField>().BankUseAmount,
                1000000 - 1000.5 + 500, kEps);
}

TEST_F(DaysTest, PasswordChangesAreCheckedAndKept) {
    StartBroker(Day(2, data.Path()));
    auto c = LoggedIn();
    Event wrong = ChangePassword(*c, PasswordKind::Trading, "111111", "abc123");
    EXPECT_EQ(wrong.ErrorId(), 14);
    EXPECT_EQ(wrong.ErrorText(), "CTP:原口令不匹配");
    EXPECT_EQ(ChangePassword(*c, PasswordKind::Trading, "123456", "").ErrorId(), 131);
    Event ok = ChangePassword(*c, PasswordKind::Trading, "123456", "abc123");
    EXPECT_EQ(ok.ErrorId(), 0);
    EXPECT_EQ(ChangePassword(*c, PasswordKind::Fund, "000000", "fund99").ErrorId(), 14);
    Event fundOk = ChangePassword(*c, PasswordKind::Fund, "123456", "fund99");
    EXPECT_EQ(fundOk.ErrorId(), 0);
    // The answers name the change, never its passwords.
    const auto& user = ok.As<CThostFtdcUserPasswordUpdateField>();
    const auto& fund = fundOk.As<CThostFtdcTradingAccountPasswordUpdateField>();
    EXPECT_STREQ(user.UserID, "000001");
    EXPECT_STREQ(fund.AccountID, "000001");
    for (const char* said : {user.OldPassword, user.NewPassword, fund.OldPassword, fund.NewPassword})
        EXPECT_STREQ(said, "");
    EXPECT_STREQ(wrong.As<CThostFtdcUserPasswordUpdateField>().OldPassword, "");

    // The fund password now guards the transfers.
    EXPECT_EQ(TransferError(*c, "123456"), 132);

    // Kept as hashes, never in clear.
    const std::string kept = StoredCredentials(data.Path());
    EXPECT_EQ(kept.find("abc123"), std::string::npos);
    EXPECT_EQ(kept.find("fund99"), std::string::npos);
    EXPECT_NE(kept.find("password $y$"), std::string::npos) << kept;
    EXPECT_NE(kept.find("fund $y$"), std::string::npos) << kept;

    // Both passwords outlive the broker.
    c->Release();
    Restart(Day(2, data.Path()));
    TraderClient again(broker->TradeFront());
    ASSERT_TRUE(again.WaitConnected());
    EXPECT_EQ(again.Login("000001", "123456").ErrorId(), 3);
    EXPECT_EQ(again.Login("000001", "abc123").ErrorId(), 0);
    EXPECT_EQ(TransferError(again, "fund99"), 0);
}

// A changed trading password ends the sessions the old one opened: the investor's other
// trading sessions, told why before they are disconnected, and its market-data sessions,
// which log in with it too. The session that changed it stays, and so does every session
// of another investor; a fund password, or the same trading password given again, ends none.
TEST_F(BrokerTest, AChangedTradingPasswordEndsTheSessionsTheOldOneOpened) {
    StartBroker();
    auto changer = LoggedIn();
    auto other = LoggedIn();
    TraderClient stranger(broker->TradeFront());
    ASSERT_TRUE(stranger.WaitConnected());
    ASSERT_EQ(stranger.Login("000002", "888888", "9999", "246810").ErrorId(), 0);
    MdClient quotes(broker->MdFront()), strangersQuotes(broker->MdFront());
    ASSERT_TRUE(quotes.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(strangersQuotes.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(quotes.Login("123456"));
    ASSERT_TRUE(strangersQuotes.Login("888888", "000002"));

    // Each session still served: its query answered (a trading session) or its
    // subscription (a market-data session), each a round trip after what came before.
    const auto served = [](TraderClient& c) { return !c.Ask("OnRspQryInvestor", [&](int id) {
        CThostFtdcQryInvestorField f{};
        return c.api->ReqQryInvestor(&f, id);
    }).empty(); };
    const auto watching = [](MdClient& c) {
        const std::size_t before = c.rec.Count("OnRspSubMarketData");
        return c.Subscribe({"rb2405"}) == 0 && c.rec.WaitCount("OnRspSubMarketData", before + 1);
    };

    ASSERT_EQ(ChangePassword(*changer, PasswordKind::Fund, "123456", "fund77").ErrorId(), 0);
    ASSERT_EQ(ChangePassword(*changer, PasswordKind::Trading, "123456", "123456").ErrorId(), 0);
    EXPECT_TRUE(served(*other)) << "a fund password or the same trading password ended a session";
    EXPECT_TRUE(watching(quotes)) << "a fund password or the same trading password ended a session";

    ASSERT_EQ(ChangePassword(*changer, PasswordKind::Trading, "123456", "654321").ErrorId(), 0);
    ASSERT_TRUE(other->rec.WaitCount("OnFrontDisconnected", 1)) << "the other trading session stayed";
    ASSERT_TRUE(quotes.rec.WaitCount("OnFrontDisconnected", 1)) << "the market-data session stayed";
    std::string told;
    for (const Event& e : other->rec.Everything()) {
        if (e.name == "OnFrontDisconnected") break;
        if (e.name == "OnRtnTradingNotice") told += e.As<CThostFtdcTradingNoticeInfoField>().FieldContent;
    }
    EXPECT_EQ(Platform::GbkToUtf8(told),
              "本账户的交易密码已修改，此前用原密码登录的本会话已被柜台结束，请用新密码重新登录。");

    EXPECT_TRUE(served(*changer));
    EXPECT_TRUE(served(stranger));
    EXPECT_TRUE(watching(strangersQuotes));
    for (Recorder* r : {&changer->rec, &stranger.rec, &strangersQuotes.rec})
        EXPECT_EQ(r->Count("OnFrontDisconnected"), 0u);

    // The sessions ended come back with the new password only.
    ASSERT_TRUE(other->WaitConnected(2));
    EXPECT_EQ(other->Login("000001", "123456").ErrorId(), 3);
    EXPECT_EQ(other->Login("000001", "654321").ErrorId(), 0);
    ASSERT_TRUE(quotes.rec.WaitCount("OnFrontConnected", 2));
    EXPECT_FALSE(quotes.Login("123456"));
    EXPECT_TRUE(quotes.Login("654321"));
}

namespace {

// The form an earlier version wrote: the hashes and their check, bound to no one.
std::string UnboundForm(const std::string& bound) {
    std::string text = "vxsim credentials 2\n";
    for (const char* key : {"password ", "fund "}) {
        const std::size_t at = bound.find(std::string("\n") + key) + 1;
        text += bound.substr(at, bound.find('\n', at) + 1 - at);
    }
    char check[32];
    std::snprintf(check, sizeof check, "check %08x\n", static_cast<unsigned>(Sim::Crc32(text.data(), text.size())));
    return text + check;
}

}  // namespace

// A credentials file an earlier version kept (salted hashes bound to no one; before them,
// passwords in clear: one record of password-update frames, or those frames alone) is read
// at the first start and replaced by one of salted hashes bound to the investor and the
// data folder; its passwords still log in and guard the transfers, and both can be changed
// again.
TEST_F(DaysTest, CredentialsOfAnEarlierVersionAreBoundAtTheFirstStart) {
    std::string unbound;  // the hashes of clear1 and clear2, as the version before kept them
    {
        DataFolder folder;
        StartBroker(Day(2, folder.Path()));
        TraderClient c(broker->TradeFront());
        ASSERT_TRUE(c.WaitConnected());
        ASSERT_EQ(c.Login("000001", "123456").ErrorId(), 0);
        ASSERT_EQ(ChangePassword(c, PasswordKind::Trading, "123456", "clear1").ErrorId(), 0);
        ASSERT_EQ(ChangePassword(c, PasswordKind::Fund, "123456", "clear2").ErrorId(), 0);
        unbound = UnboundForm(StoredCredentials(folder.Path()));
        c.Release();
        broker->Stop();
        broker.reset();
    }
    std::string frames;
    CThostFtdcUserPasswordUpdateField p{};
    Put(p.UserID, "000001");
    Put(p.NewPassword, "clear1");
    Wire::AppendFrame(frames, Wire::Msg::RspUserPasswordUpdate, 0, true, 0, nullptr, &p);
    CThostFtdcTradingAccountPasswordUpdateField f{};
    Put(f.AccountID, "000001");
    Put(f.NewPassword, "clear2");
    Wire::AppendFrame(frames, Wire::Msg::RspTradingAccountPasswordUpdate, 0, true, 0, nullptr, &f);
    std::string record;
    Sim::AppendRecord(record, frames);
    const struct {
        const char* form;
        std::string file;
    } cases[] = {{"hashes bound to no one", unbound}, {"in clear, a checked record", record}, {"in clear, the frames alone", frames}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.form);
        DataFolder folder;
        StartBroker(Day(2, folder.Path()));
        broker->Stop();
        broker.reset();
        const std::string path = folder.Path() + "/9999/000001/credentials.dat";
        std::string error;
        ASSERT_TRUE(Platform::WriteFileAtomic(path, k.file, &error, 0600)) << error;

        LogCapture log;
        StartBroker(Day(2, folder.Path()));
        EXPECT_TRUE(log.Contains(path + " was a credentials file of an earlier version: it is now bound to investor "
                                        "000001 and this data folder, its passwords as salted hashes"));
        const std::string kept = StoredCredentials(folder.Path());
        EXPECT_EQ(kept.find("clear"), std::string::npos) << kept;
        EXPECT_NE(kept.find("vxsim credentials 3\nbroker 9999\ninvestor 000001\nfolder "), std::string::npos) << kept;
        EXPECT_NE(kept.find("password $y$"), std::string::npos) << kept;
        {
            TraderClient c(broker->TradeFront());
            ASSERT_TRUE(c.WaitConnected());
            EXPECT_EQ(c.Login("000001", "123456").ErrorId(), 3) << "the configured password no longer";
            EXPECT_EQ(c.Login("000001", "clear1").ErrorId(), 0);
            EXPECT_EQ(TransferError(c, "123456"), 132);
            EXPECT_EQ(TransferError(c, "clear2"), 0);
            EXPECT_EQ(ChangePassword(c, PasswordKind::Trading, "clear1", "next1").ErrorId(), 0);
            EXPECT_EQ(ChangePassword(c, PasswordKind::Fund, "clear2", "next2").ErrorId(), 0);
        }
        Restart(Day(2, folder.Path()));
        EXPECT_EQ(StoredCredentials(folder.Path()).find("next"), std::string::npos);
        TraderClient c(broker->TradeFront());
        ASSERT_TRUE(c.WaitConnected());
        EXPECT_EQ(c.Login("000001", "clear1").ErrorId(), 3);
        EXPECT_EQ(c.Login("000001", "next1").ErrorId(), 0);
        EXPECT_EQ(TransferError(c, "next2"), 0);
        broker->Stop();
        broker.reset();
    }
}

// A credentials file is its investor's in its data folder: another investor's copied in
// its place, one of the same investor from another data folder, or one of an earlier
// version (which does not say whose it is) put in a folder whose files say so, is refused,
// naming the file and whose it is, and the broker does not start; removed, the investor
// goes back to the passwords of the configuration file, and the others keep theirs.
TEST_F(DaysTest, ACredentialsFileOfAnotherInvestorOrFolderIsRefusedAndNamed) {
    // Investor 000001 changed its password to "mine01" here, and to "elsewhere" in
    // another folder.
    auto changed = [&](const std::string& folder, const std::string& password) {
        StartBroker(Day(2, folder));
        TraderClient c(broker->TradeFront());
        EXPECT_TRUE(c.WaitConnected());
        EXPECT_EQ(c.Login("000001", "123456").ErrorId(), 0);
        EXPECT_EQ(ChangePassword(c, PasswordKind::Trading, "123456", password).ErrorId(), 0);
        c.Release();
        broker->Stop();
        broker.reset();
        return StoredCredentials(folder);
    };
    DataFolder other;
    const std::string mine = changed(data.Path(), "mine01"), elsewhere = changed(other.Path(), "elsewhere");
    const std::string second = data.Path() + "/9999/000002/credentials.dat",
                      first = data.Path() + "/9999/000001/credentials.dat";
    const struct {
        const char* what;
        std::string path, file, says;
    } cases[] = {
        {"investor 000001's in the place of 000002's", second, mine,
         second + " is the credentials file of investor 000001 of broker 9999, not of investor 000002 of broker 9999: "
                  "it is not used"},
        {"investor 000001's of another data folder", first, elsewhere,
         first + " is the credentials file of investor 000001 kept in another data folder"},
        {"one of an earlier version in a folder whose files say whose they are", second, UnboundForm(mine),
         second + " is a credentials file of an earlier version, which does not say whose it is, in a data folder "
                  "whose credentials files say so"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::string error;
        ASSERT_TRUE(Platform::WriteFileAtomic(k.path, k.file, &error, 0600)) << error;
        {
            Sim::Broker b(Day(2, data.Path()));
            EXPECT_FALSE(b.Start(error)) << "started with another's passwords for investor 000002";
            EXPECT_NE(error.find(k.says), std::string::npos) << error;
            EXPECT_NE(error.find("put back the investor's own credentials.dat, or remove the file to go back to the "
                                 "passwords of the configuration file"),
                      std::string::npos)
                << error;
        }
        std::string now;
        EXPECT_TRUE(Platform::ReadWholeFile(k.path, now) && now == k.file) << "the file is left as it is";
        ASSERT_TRUE(Platform::WriteFileAtomic(first, mine, &error, 0600)) << error;
        std::filesystem::remove(second);
    }
    StartBroker(Day(2, data.Path()));
    auto login = [&](const std::string& investor, const std::string& password, const std::string& otp = "") {
        TraderClient c(broker->TradeFront());
        EXPECT_TRUE(c.WaitConnected());
        return c.Login(investor, password, "9999", otp).ErrorId();
    };
    EXPECT_EQ(login("000001", "mine01"), 0);
    EXPECT_EQ(login("000002", "mine01", "246810"), 3);
    EXPECT_EQ(login("000002", "888888", "246810"), 0);
}
