// Bank-futures requests and answers, trading notices, the notice and settlement texts,
// and the margin-monitoring web login.
#include "GatewayFixture.h"

#include "api/UrlOpener.h"
#include "platform/TextCodec.h"

using namespace TradeApi;
using namespace VxDataType;

namespace ApiTest {
namespace {

using TextAndTitle = boost::tuple<std::string, std::string>;

// Drives the gateway from both ends: a test sends a request, reads what reached the API from
// TraderJournal, plays the broker's callbacks through Trader, and checks what the recorder heard.
// Request ids come from the journal, so a request has to be sent before its answer can be built.
// Settle comes between the callbacks and the look at the recorder. The fixture logs in as session
// 7 and listens for message boxes, text boxes and HTML notices, which Boxes and Notices turn into
// plain strings.
class BankNotice : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        Connect();
        // This number is the session id that later tests put into broker answers to mark them as
        // this terminal's own.
        Login(7);
        recorder.Listen(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)));
        recorder.Listen(CTopic(Item("GUI_TEXTBOX", "ShowText", 2)));
        recorder.Listen(CTopic(Item("GUI_HTMLBox", "AppendHTML")));
    }
    void TearDown() override {
        // The opener is set through a free function and outlives the fixture. One test installs a
        // lambda that refers to a local vector, and a failed ASSERT there returns before its own
        // reset, so it is cleared here for the tests that follow.
        Api::SetUrlOpener(nullptr);
        GatewayTest::TearDown();
    }
    // (text, title) of each box shown.
    std::vector<std::pair<std::string, std::string>> Boxes(const char* key) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& got : recorder.With(key, "ShowText", 2)) {
            const auto* box = got.param.get<TextAndTitle>();
            out.emplace_back(box->get<0>(), box->get<1>());
        }
        return out;
    }
    std::vector<std::string> Notices() {
        std::vector<std::string> out;
        for (const auto& got : recorder.With("GUI_HTMLBox", "AppendHTML")) out.push_back(*got.param.get<std::string>());
        return out;
    }
    static CVxStructTransferRequest TransferRequest() {
        CVxStructTransferRequest request;
        std::strcpy(request.BankID, "1");
        std::strcpy(request.BankBranchID, "0001");
        std::strcpy(request.FuturePassword, "fund");
        std::string bank(45, 'p');
        // The 45 characters are deliberately more than the 40 that the first test expects to reach
        // the API. The copy stops one byte short of the field, which leaves its last byte as the
        // record was constructed.
        std::strncpy(request.BankPassword, bank.c_str(), sizeof request.BankPassword - 1);
        std::strcpy(request.CurrencyID, "RMB");
        return request;
    }
};

TEST_F(BankNotice, TransferRequestsFillTheBankFields) {
    // Set before the requests because the transfer's AccountID is expected to carry it.
    gateway->m_InvestorID = "inv0001";
    const CTopic dialog(Item("RequestID", "", 0));
    gateway->ReqFromBankToFutureByFuture(dialog, TransferRequest(), 1000.5);
    const auto transfer = TraderJournal().Last("ReqFromBankToFutureByFuture").As<CThostFtdcReqTransferField>();
    EXPECT_STREQ(transfer.TradeCode, "202001");
    EXPECT_DOUBLE_EQ(transfer.TradeAmount, 1000.5);
    EXPECT_STREQ(transfer.CurrencyID, "RMB");
    EXPECT_STREQ(transfer.AccountID, "inv0001");
    // The 45 characters put in by TransferRequest arrive as 40.
    EXPECT_EQ(std::string(transfer.BankPassWord), std::string(40, 'p'));
    EXPECT_EQ(transfer.VerifyCertNoFlag, '1');
    EXPECT_EQ(transfer.BankPwdFlag, '0');
    EXPECT_EQ(transfer.SecuPwdFlag, '1');

    gateway->ReqQueryBankAccountMoneyByFuture(dialog, TransferRequest());
    const auto balance = TraderJournal().Last("ReqQueryBankAccountMoneyByFuture").As<CThostFtdcReqQueryAccountField>();
    EXPECT_STREQ(balance.TradeCode, "204002");

    // The dialog's item comes back with a failure.
    ListenError("ReqFromFutureToBankByFuture");
    // The journal's scripted result makes the API call itself return -1. No callback is played
    // afterwards, so the error can only come from that return value.
    TraderJournal().results["ReqFromFutureToBankByFuture"] = -1;
    gateway->ReqFromFutureToBankByFuture(dialog, TransferRequest(), 10);
    Settle();
    auto errors = recorder.With("CThostApiGatewayError", "ReqFromFutureToBankByFuture");
    ASSERT_EQ(errors.size(), 1u);
    // The asker's own topic item has to be in the error, since that is how a dialog recognises the
    // answer to its request.
    EXPECT_TRUE(errors[0].topic.items().count(Item("RequestID", "", 0)));
}

TEST_F(BankNotice, PasswordsGoWholeOrTheRequestIsRefused) {
    const CTopic dialog(Item("RequestID", "", 0));
    // A 40-character fund password, as much as the API's field holds, goes whole.
    CVxStructTransferRequest request = TransferRequest();
    const std::string fund(40, 'f');
    // Exactly 40 bytes are copied over "fund", without a terminator, so the text ends only if the
    // byte behind them is already zero.
    std::memcpy(request.FuturePassword, fund.data(), fund.size());
    gateway->ReqFromFutureToBankByFuture(dialog, request, 10);
    EXPECT_EQ(std::string(TraderJournal().Last("ReqFromFutureToBankByFuture").As<CThostFtdcReqTransferField>().Password),
              fund);
    gateway->ReqQueryBankAccountMoneyByFuture(dialog, request);
    EXPECT_EQ(std::string(TraderJournal().Last("ReqQueryBankAccountMoneyByFuture").As<CThostFtdcReqQueryAccountField>().Password),
              fund);

    // One that fills the record's field without a terminating zero would not fit: every
    // bank request refuses it before the API and tells the asker.
    for (const char* name : {"ReqFromBankToFutureByFuture", "ReqFromFutureToBankByFuture", "ReqQueryBankAccountMoneyByFuture"})
        ListenError(name);
    // Counted before the three calls, so that equality afterwards proves that nothing at all was
    // sent, not just that these requests were not.
    const std::size_t sent = TraderJournal().Calls().size();
    CVxStructTransferRequest longFund = TransferRequest();
    // Filling the full sizeof overwrites the last byte too and leaves no room for a terminator.
    // The fund password is overfilled for two of the requests and the bank password for the third,
    // so both fields are covered.
    std::memset(longFund.FuturePassword, 'f', sizeof longFund.FuturePassword);
    CVxStructTransferRequest longBank = TransferRequest();
    std::memset(longBank.BankPassword, 'b', sizeof longBank.BankPassword);
    gateway->ReqFromBankToFutureByFuture(dialog, longFund, 10);
    gateway->ReqFromFutureToBankByFuture(dialog, longBank, 10);
    gateway->ReqQueryBankAccountMoneyByFuture(dialog, longFund);
    Settle();
    EXPECT_EQ(TraderJournal().Calls().size(), sent);
    for (const char* name : {"ReqFromBankToFutureByFuture", "ReqFromFutureToBankByFuture", "ReqQueryBankAccountMoneyByFuture"}) {
        auto errors = recorder.With("CThostApiGatewayError", name);
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_EQ(MessageOf(errors[0]).code, kGatewayBadArgument);
        EXPECT_TRUE(errors[0].topic.items().count(Item("RequestID", "", 0)));
    }
}

TEST_F(BankNotice, ContractBanksAreFilteredByTheRegisteredOnesAndCarryTheirAccounts) {
    Listen("OnRspQryContractBank");
    // Registered (bank id, account) pairs in arrival order; the published banks as
    // "id branch name account".
    using Registered = std::vector<std::pair<const char*, std::string>>;
    // Plays one whole exchange and returns the published banks as text. One gateway request leads
    // to two API queries, the account register and the bank list, and the lambda answers the
    // register first. The bank list is the same five banks each time, so differences in the result
    // come from the registrations alone.
    auto answer = [&](const Registered& registered) {
        Request("ReqQryContractBank");
        const int registerId = TraderJournal().Last("ReqQryAccountregister").requestId;
        const int banksId = TraderJournal().Last("ReqQryContractBank").requestId;
        EXPECT_EQ(banksId, registerId + 1);
        Trader([=](auto& spi) {
            // With nothing registered the query still has to end, which a null record marked as
            // the last one does.
            if (registered.empty()) spi.OnRspQryAccountregister(nullptr, nullptr, registerId, true);
            for (std::size_t i = 0; i < registered.size(); ++i) {
                CThostFtdcAccountregisterField r{};
                std::strcpy(r.BankID, registered[i].first);
                std::strcpy(r.BankBranchID, "9999");  // the broker's branch id is the one published
                // The record is zeroed above and the copy leaves its last byte alone, so even the
                // 40-character account stays terminated.
                std::strncpy(r.BankAccount, registered[i].second.c_str(), sizeof r.BankAccount - 1);
                spi.OnRspQryAccountregister(&r, nullptr, registerId, i + 1 == registered.size());
            }
            for (const char* id : {"1", "2", "3", "4", "5"}) {
                CThostFtdcContractBankField b{};
                std::strcpy(b.BankID, id);
                std::strcpy(b.BankBrchID, "0000");
                // The API side speaks GBK while the expected strings are UTF-8, so the name also
                // checks the conversion.
                const std::string name = Platform::Utf8ToGbk(std::string("银行") + id);
                std::strcpy(b.BankName, name.c_str());
                spi.OnRspQryContractBank(&b, nullptr, banksId, std::strcmp(id, "5") == 0);
            }
        });
        Settle();
        // The recorder keeps messages from earlier calls of this lambda, so the newest one is
        // taken.
        auto got = recorder.With("CThostApiGateway", "OnRspQryContractBank");
        std::vector<std::string> banks;
        for (const auto& bank : *got.back().param.get<std::vector<CVxStructContractBank>>())
            banks.push_back(bank.BankID.ToString() + " " + bank.BankBranchID.ToString() + " " + bank.BankName.ToString() +
                            " " + bank.BankAccount);
        return banks;
    };
    const std::string longest(40, '7');  // the API field's whole length
    // Banks 1, 3 and 5 are not registered and drop out. Bank 4 is registered twice, first with
    // account "1" and then with the 40-digit one; it is listed once, with the second account.
    EXPECT_EQ(answer({{"2", "6222000011112222"}, {"4", "1"}, {"4", longest}}),
              (std::vector<std::string>{"2 0000 银行2 6222000011112222", "4 0000 银行4 " + longest}));
    // An empty register means no filtering: all five banks appear, with empty accounts (hence the
    // trailing space). It also shows that accounts from the first answer are not carried over.
    EXPECT_EQ(answer({}), (std::vector<std::string>{"1 0000 银行1 ", "2 0000 银行2 ", "3 0000 银行3 ", "4 0000 银行4 ",
                                                    "5 0000 银行5 "}));

    // A bank that opens an account asks for both lists again.
    const int before = TraderJournal().Count("ReqQryAccountregister");
    Trader([](auto& spi) {
        CThostFtdcOpenAccountField open{};
        spi.OnRtnOpenAccountByBank(&open);
    });
    Settle();
    // Only the register query is counted here; the bank list query is not checked.
    EXPECT_EQ(TraderJournal().Count("ReqQryAccountregister"), before + 1);
}

TEST_F(BankNotice, TransferResultsOfEveryOwnLoginAreShown) {
    // Plays one transfer result for the given session; an error of 0 means success.
    auto result = [&](int session, int error) {
        Trader([=](auto& spi) {
            CThostFtdcRspTransferField f{};
            f.SessionID = session;
            f.ErrorID = error;
            std::strcpy(f.TradeCode, "202001");
            f.TradeAmount = 12345.6;
            std::strcpy(f.ErrorMsg, "ok");
            spi.OnRtnFromBankToFutureByFuture(&f);
        });
        Settle();
    };
    result(7, 0);
    result(99, 0);  // another terminal's
    // A second login in the same run. From here results for 7 and for 8 both count as own.
    Login(8);
    result(8, 5);
    result(7, 0);  // the earlier login of this run
    const auto boxes = Boxes("GUI_MESSAGEBOX");
    // Four results were played and three boxes are expected: session 99 gives none. The order is 7
    // with success, 8 with error 5, then 7 with success.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].second, "转账成功");
    // The amount 12345.6 is shown with a thousands separator and two decimals, and ErrorMsg
    // follows on its own line even though the transfer succeeded.
    EXPECT_EQ(boxes[0].first, "银行资金转期货 12,345.60 元\nok") << "which way and how much, then the broker's words";
    EXPECT_EQ(boxes[1].second, "转账失败");
    EXPECT_EQ(boxes[2].second, "转账成功");
}

// A bank request the broker answered (a transfer's result, a balance, a refusal) is over:
// the connection lost afterwards reports only the one still waiting for its answer.
TEST_F(BankNotice, OnlyAnUnansweredBankRequestFailsWithTheLostConnection) {
    const CTopic dialog(Item("RequestID", "", 0));
    for (const char* name : {"ReqFromBankToFutureByFuture", "ReqFromFutureToBankByFuture", "ReqQueryBankAccountMoneyByFuture"})
        ListenError(name);
    gateway->ReqFromBankToFutureByFuture(dialog, TransferRequest(), 10);
    const auto transfer = TraderJournal().Last("ReqFromBankToFutureByFuture").As<CThostFtdcReqTransferField>();
    // The record carries the same id as the call. The answers built below are copied from these
    // records, so they bring the id back.
    EXPECT_EQ(transfer.RequestID, TraderJournal().Last("ReqFromBankToFutureByFuture").requestId);
    gateway->ReqQueryBankAccountMoneyByFuture(dialog, TransferRequest());
    const auto balance = TraderJournal().Last("ReqQueryBankAccountMoneyByFuture").As<CThostFtdcReqQueryAccountField>();
    gateway->ReqFromFutureToBankByFuture(dialog, TransferRequest(), 20);  // never answered
    Trader([&](auto& spi) {
        CThostFtdcRspTransferField done{};
        // Copies the leading part of the request, up to and including the one-byte TransferStatus,
        // into the answer, so that it carries the request's own identifying fields. This holds
        // only while both structs have the same layout up to that member.
        std::memcpy(&done, &transfer, offsetof(CThostFtdcReqTransferField, TransferStatus) + 1);
        // Has to follow the copy, which would overwrite it. Session 7 is the fixture's login.
        done.SessionID = 7;
        spi.OnRtnFromBankToFutureByFuture(&done);
        CThostFtdcNotifyQueryAccountField told{};
        // The same prefix copy for the balance answer, here ending after the whole of TID.
        std::memcpy(&told, &balance, offsetof(CThostFtdcReqQueryAccountField, TID) + sizeof balance.TID);
        spi.OnRtnQueryBankBalanceByFuture(&told);
    });
    Settle();
    // The disconnect is played only after Settle, so that both answers are handled before the
    // gateway decides which requests are still waiting.
    Trader([](auto& spi) { spi.OnFrontDisconnected(0x1001); });
    Settle();
    EXPECT_TRUE(recorder.With("CThostApiGatewayError", "ReqFromBankToFutureByFuture").empty())
        << "a transfer the broker carried out was reported failed";
    EXPECT_TRUE(recorder.With("CThostApiGatewayError", "ReqQueryBankAccountMoneyByFuture").empty());
    // Of the three requests only this one got no answer, so it alone is reported, and once.
    EXPECT_EQ(recorder.With("CThostApiGatewayError", "ReqFromFutureToBankByFuture").size(), 1u);
}

TEST_F(BankNotice, BankBalanceAndBankErrors) {
    Trader([](auto& spi) {
        CThostFtdcNotifyQueryAccountField f{};
        std::strcpy(f.BankAccount, "6222");
        f.BankUseAmount = 1234.5;
        std::strcpy(f.CurrencyID, "RMB");
        spi.OnRtnQueryBankBalanceByFuture(&f);
        // The same record is sent again with its amount still filled in, so the error id alone
        // must turn it from a balance into a failure.
        f.ErrorID = 9;
        std::strcpy(f.ErrorMsg, "closed");
        spi.OnRtnQueryBankBalanceByFuture(&f);
        CThostFtdcRspInfoField info = RspInfo(12, "bank down");
        spi.OnErrRtnBankToFutureByFuture(nullptr, &info);
        // A zeroed info means no error. This callback must show nothing, which the count of two
        // message boxes below confirms.
        CThostFtdcRspInfoField fine{};
        spi.OnErrRtnBankToFutureByFuture(nullptr, &fine);
    });
    Settle();
    const auto text = Boxes("GUI_TEXTBOX");
    // Two balance answers were played, but the failed one goes to a message box and must not
    // appear here.
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].second, "银行资金账户");
    EXPECT_NE(text[0].first.find("1,234.50"), std::string::npos);
    const auto boxes = Boxes("GUI_MESSAGEBOX");
    ASSERT_EQ(boxes.size(), 2u);
    // Boxes come in callback order: the failed balance first, then the refused transfer. Each pair
    // is text, then title.
    EXPECT_EQ(boxes[0], std::make_pair(std::string("closed"), std::string("查银行资金失败")));
    EXPECT_EQ(boxes[1], std::make_pair(std::string("bank down"), std::string("银期操作失败")));
}

// The answer to a bank request goes to the asker that listens for it (the transfer
// dialog, which shows it as its own), once: a refusal that comes as an error answer and
// again as an error return is told once. What the broker says back of the passwords is
// wiped in the field it came in.
TEST_F(BankNotice, AnswersGoOnceToTheAskerThatListensWithoutThePasswordsSaidBack) {
    // Listening is what changes the route: the previous test has no listener for these topics and
    // gets boxes, while here the answers must go to the asker and the boxes stay empty.
    Listen("OnBankAnswer");
    Listen("OnRtnQueryBankBalanceByFuture");
    // The items 5 and 6 differ so that each answer can be traced to the request it belongs to.
    gateway->ReqFromFutureToBankByFuture(CTopic(Item("RequestID", "", 5)), TransferRequest(), 20);
    const auto refused = TraderJournal().Last("ReqFromFutureToBankByFuture").As<CThostFtdcReqTransferField>();
    gateway->ReqQueryBankAccountMoneyByFuture(CTopic(Item("RequestID", "", 6)), TransferRequest());
    const auto asked = TraderJournal().Last("ReqQueryBankAccountMoneyByFuture").As<CThostFtdcReqQueryAccountField>();
    Trader([&](auto& spi) {
        CThostFtdcRspInfoField info = RspInfo(41, "short");
        // Each callback gets its own copy of the refused request, passwords included, so wiping
        // one record cannot hide that the other was left as it came.
        CThostFtdcReqTransferField answer = refused;
        spi.OnRspFromFutureToBankByFuture(&answer, &info, refused.RequestID, true);
        CThostFtdcReqTransferField errorReturn = refused;
        spi.OnErrRtnFutureToBankByFuture(&errorReturn, &info);
        CThostFtdcNotifyQueryAccountField balance{};
        // Brings over the passwords of the query along with its ids, so the balance record has
        // something to wipe.
        std::memcpy(&balance, &asked, offsetof(CThostFtdcReqQueryAccountField, TID) + sizeof asked.TID);
        balance.BankUseAmount = 88;
        spi.OnRtnQueryBankBalanceByFuture(&balance);
        // Checked inside the callback block, straight after the calls return: the wiping has to be
        // done in the API's own record before the callback ends, not later when the message is
        // delivered.
        for (const char* said : {answer.Password, answer.BankPassWord, errorReturn.Password, errorReturn.BankPassWord,
                                 balance.Password, balance.BankPassWord})
            EXPECT_STREQ(said, "");
    });
    Settle();
    EXPECT_TRUE(Boxes("GUI_MESSAGEBOX").empty()) << "shown beside the asker";
    EXPECT_TRUE(Boxes("GUI_TEXTBOX").empty()) << "shown beside the asker";
    const auto answers = recorder.With("CThostApiGateway", "OnBankAnswer");
    // The error answer and the error return share one RequestID, so the second must be recognised
    // as a repeat.
    ASSERT_EQ(answers.size(), 1u) << "the refusal told twice";
    EXPECT_TRUE(answers[0].topic.items().count(Item("RequestID", "", 5)));
    const auto* text = answers[0].param.get<TextAndTitle>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::make_pair(text->get<0>(), text->get<1>()), std::make_pair(std::string("short"), std::string("银期操作失败")));
    const auto balances = recorder.With("CThostApiGateway", "OnRtnQueryBankBalanceByFuture");
    ASSERT_EQ(balances.size(), 1u);
    EXPECT_TRUE(balances[0].topic.items().count(Item("RequestID", "", 6)));
    ASSERT_NE(balances[0].param.get<CVxStructBankAccount>(), nullptr);
}

TEST_F(BankNotice, TradingNoticesAreAssembledFromTheirPieces) {
    // Sends one piece of a notice. Every piece has the same time, and the calls below use one
    // sequence number throughout.
    auto piece = [&](int sequence, const char* content) {
        Trader([=](auto& spi) {
            CThostFtdcTradingNoticeInfoField f{};
            f.SequenceNo = sequence;
            std::strcpy(f.SendTime, "10:15:00");
            std::strcpy(f.FieldContent, content);
            spi.OnRtnTradingNotice(&f);
        });
    };
    piece(3, "first ");
    piece(3, "second");
    // An empty piece ends the notice and releases the joined text. The next piece then starts
    // afresh although its sequence number is still 3, so "again" must not be added to the first
    // notice.
    piece(3, "");
    piece(3, "again");
    piece(3, "");
    Settle();
    EXPECT_EQ(Notices(), (std::vector<std::string>{"10:15:00: first second", "10:15:00: again"}));
}

TEST_F(BankNotice, NoticeTextJoinsPiecesAndBreaksLinesAtEscapes) {
    Listen("OnRspQryNotice");
    // The number 30201 is the asker's id and is expected back in the answer's topic as ReqID.
    Request("ReqQryNotice", CVxParam(), 30201);
    const int tradingId = TraderJournal().Last("ReqQryTradingNotice").requestId;
    const int id = TraderJournal().Last("ReqQryNotice").requestId;
    const std::string chinese = Platform::Utf8ToGbk("通知");
    Trader([=](auto& spi) {
        CThostFtdcRspInfoField info = RspInfo(1, "x");
        // Played before the real answer, with an error, to show that this second query neither
        // ends the notice nor spoils it.
        spi.OnRspQryTradingNotice(nullptr, &info, tradingId, true);  // ignored, errors too
        CThostFtdcNoticeField a{}, b{};
        // The first GBK byte of "通" ends this piece and its second byte opens the next. Converting
        // each piece by itself would break the character, so the pieces have to be joined as bytes
        // first.
        std::string first = "hello\x1bworld" + chinese.substr(0, 1);  // a character split over two pieces
        std::strcpy(a.Content, first.c_str());
        std::strcpy(b.Content, (chinese.substr(1) + "!").c_str());
        spi.OnRspQryNotice(&a, nullptr, id, false);
        spi.OnRspQryNotice(&b, nullptr, id, true);
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQryNotice");
    ASSERT_EQ(answers.size(), 1u);
    // The escape byte between the two words has become a line break, and the split character is
    // whole again.
    EXPECT_EQ(*answers[0].param.get<CVxTypeNotice>(), "hello\r\nworld通知!");
    EXPECT_TRUE(answers[0].topic.items().count(Item("ReqID", "", 30201)));
    // The answer to a query goes to its asker and must not also appear among the pushed notices.
    EXPECT_TRUE(Notices().empty());
}

TEST_F(BankNotice, SettlementTextKeepsArrivalOrder) {
    Listen("OnRspQrySettlementInfo");
    Request("ReqQrySettlementInfo", CVxParam(CVxTypeDate()));
    const int id = TraderJournal().Last("ReqQrySettlementInfo").requestId;
    Trader([=](auto& spi) {
        // Sequence 2 is sent before 1, and the last flag goes with 1. Sorting by SequenceNo would
        // give "A" first.
        for (int sequence : {2, 1}) {
            CThostFtdcSettlementInfoField f{};
            f.SequenceNo = sequence;
            std::strcpy(f.Content, sequence == 2 ? "B\x1b" : "A");
            spi.OnRspQrySettlementInfo(&f, nullptr, id, sequence == 1);
        }
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQrySettlementInfo");
    ASSERT_EQ(answers.size(), 1u);
    // Unlike the notice text, the settlement text keeps its escape byte. The literal is split
    // because "A" is a hexadecimal digit and would otherwise be read as part of the escape.
    EXPECT_EQ(*answers[0].param.get<CVxTypeSettlementInfo>(), "B\x1b" "A");
}

TEST_F(BankNotice, SettlementPiecesAreJoinedBeforeTheirTextIsConverted) {
    // A counter cuts the statement at the field's size, wherever that falls.
    Listen("OnRspQrySettlementInfo");
    Request("ReqQrySettlementInfo", CVxParam(CVxTypeDate("20240102")));
    const int id = TraderJournal().Last("ReqQrySettlementInfo").requestId;
    const std::string gbk = Platform::Utf8ToGbk("期末结存 Balance c/f：  100.00");
    Trader([=](auto& spi) {
        // Each Chinese character takes two bytes in GBK: "期" is bytes 0 and 1, "末" 2 and 3, "结" 4
        // and 5. Cuts at 3 and 5 thus give pieces of 3 bytes, 2 bytes and the rest, with two
        // characters split.
        const std::size_t cuts[] = {0, 3, 5, gbk.size()};  // inside "末", then inside "结"
        for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
            CThostFtdcSettlementInfoField f{};
            f.SequenceNo = static_cast<int>(i + 1);
            // std::string::copy writes no terminator; the zeroed record supplies it.
            gbk.copy(f.Content, cuts[i + 1] - cuts[i], cuts[i]);
            // Four cuts make three pieces, so the last flag is set at i = 2.
            spi.OnRspQrySettlementInfo(&f, nullptr, id, i + 2 == std::size(cuts));
        }
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQrySettlementInfo");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(*answers[0].param.get<CVxTypeSettlementInfo>(), "期末结存 Balance c/f：  100.00");
}

TEST_F(BankNotice, MarginMonitoringLoginIsEncodedAndOpened) {
    std::vector<std::string> opened;
    // Stands in for the browser: it records the address, and returning true reports that it was
    // opened.
    Api::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    gateway->SetMarginMonitoringSite("https://monitor.example");
    Listen("OnRspQryCFMMCTradingAccountKey");
    // Run twice, with an opener and without one, on identical account data, so the opener is the
    // only difference.
    auto answer = [&] {
        Request("ReqQryCFMMCTradingAccountKey");
        const int id = TraderJournal().Last("ReqQryCFMMCTradingAccountKey").requestId;
        Trader([=](auto& spi) {
            CThostFtdcCFMMCTradingAccountKeyField f{};
            std::strcpy(f.ParticipantID, "0123AB");
            std::strcpy(f.AccountID, "a b&c");
            f.KeyID = 42;
            std::strcpy(f.CurrentKey, "k+y=");
            spi.OnRspQryCFMMCTradingAccountKey(&f, nullptr, id, true);
        });
        Settle();
    };
    answer();
    // The participant id "0123AB" appears as 0123. The account and key hold characters with a
    // meaning in a query string, so the space becomes %20, "&" %26, "+" %2B and "=" %3D; left raw,
    // the "&" would cut the user id short.
    const std::string url = "https://monitor.example/loginByKey.do?companyID=0123&userid=a%20b%26c&keyid=42&passwd=k%2By%3D";
    ASSERT_EQ(opened, std::vector<std::string>{url});
    auto answers = recorder.With("CThostApiGateway", "OnRspQryCFMMCTradingAccountKey");
    ASSERT_EQ(answers.size(), 1u);
    // The address is published to the asker as well as opened.
    EXPECT_EQ(*answers[0].param.get<CVxTypeCFMMCURL>(), url);
    EXPECT_TRUE(Boxes("GUI_MESSAGEBOX").empty());

    Api::SetUrlOpener(nullptr);  // no browser: the user is told
    answer();
    const auto boxes = Boxes("GUI_MESSAGEBOX");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "保证金监控中心");
    // The address carries the key in its passwd parameter, so the text shown to the user must not
    // include that part.
    EXPECT_EQ(boxes[0].first.find("passwd"), std::string::npos);
}

}  // namespace
}  // namespace ApiTest
