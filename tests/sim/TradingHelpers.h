// Orders for the trading tests: filling an input order, sending it, and reading the
// returns of one order back from a client's recorded events; funds, positions, quotes
// and statements as the broker answers their queries; transfer requests and password
// changes.
#pragma once

#include <string>
#include <vector>

#include "BrokerFixture.h"

namespace SimTest {

struct OrderTicket {
    OrderTicket(std::string instrument_, char direction_, char offset_, double price_, int volume_,
                char priceType_ = TradeApi::OrderPriceType::LimitPrice, char timeCondition_ = TradeApi::TimeCondition::GFD,
                char volumeCondition_ = TradeApi::VolumeCondition::Any, std::string ref_ = "")
        : instrument(std::move(instrument_)),
          direction(direction_),
          offset(offset_),
          price(price_),
          volume(volume_),
          priceType(priceType_),
          timeCondition(timeCondition_),
          volumeCondition(volumeCondition_),
          ref(std::move(ref_)) {}

    std::string instrument;
    char direction;
    char offset;
    double price;
    int volume;
    char priceType;
    char timeCondition;
    char volumeCondition;
    std::string ref;  // OrderRef; "" = a fresh one
};

inline TradeApi::CThostFtdcInputOrderField InputOrder(const OrderTicket& s, const std::string& ref) {
    TradeApi::CThostFtdcInputOrderField f{};
    Put(f.BrokerID, "9999");
    Put(f.InvestorID, "000001");
    Put(f.InstrumentID, s.instrument);
    Put(f.OrderRef, ref);
    f.OrderPriceType = s.priceType;
    f.Direction = s.direction;
    f.CombOffsetFlag[0] = s.offset;
    f.CombHedgeFlag[0] = TradeApi::HedgeFlag::Speculation;
    f.LimitPrice = s.price;
    f.VolumeTotalOriginal = s.volume;
    f.TimeCondition = s.timeCondition;
    f.VolumeCondition = s.volumeCondition;
    f.MinVolume = 1;
    f.ContingentCondition = TradeApi::ContingentCondition::Immediately;
    f.ForceCloseReason = TradeApi::ForceCloseReason::NotForceClose;
    return f;
}

// Sends the order; returns its OrderRef (the request id is the same number).
inline std::string Send(TraderClient& c, const OrderTicket& s) {
    int id = c.NextId() + 100;
    std::string ref = s.ref.empty() ? std::to_string(id) : s.ref;
    TradeApi::CThostFtdcInputOrderField f = InputOrder(s, ref);
    EXPECT_EQ(c.api->ReqOrderInsert(&f, id), 0);
    return ref;
}

inline std::vector<TradeApi::CThostFtdcOrderField> OrderReturns(TraderClient& c, const std::string& ref) {
    std::vector<TradeApi::CThostFtdcOrderField> out;
    for (const Event& e : c.rec.All("OnRtnOrder")) {
        auto o = e.As<TradeApi::CThostFtdcOrderField>();
        if (ref == o.OrderRef) out.push_back(o);
    }
    return out;
}

inline std::vector<TradeApi::CThostFtdcTradeField> TradeReturns(TraderClient& c, const std::string& ref) {
    std::vector<TradeApi::CThostFtdcTradeField> out;
    for (const Event& e : c.rec.All("OnRtnTrade")) {
        auto t = e.As<TradeApi::CThostFtdcTradeField>();
        if (ref == t.OrderRef) out.push_back(t);
    }
    return out;
}

// Waits until `count` trades of the order have come in.
inline bool WaitTrades(TraderClient& c, const std::string& ref, std::size_t count) {
    return c.rec.WaitFor([&](const std::vector<Event>& ev) {
        std::size_t n = 0;
        for (const Event& e : ev)
            n += e.name == "OnRtnTrade" && ref == e.As<TradeApi::CThostFtdcTradeField>().OrderRef;
        return n >= count;
    });
}

// Waits for the order's return in status `status` (and, when given, with this traded volume).
inline bool WaitStatus(TraderClient& c, const std::string& ref, char status, int traded = -1) {
    return c.rec.WaitFor([&](const std::vector<Event>& ev) {
        for (const Event& e : ev) {
            if (e.name != "OnRtnOrder") continue;
            auto o = e.As<TradeApi::CThostFtdcOrderField>();
            if (ref == o.OrderRef && o.OrderStatus == status && (traded < 0 || o.VolumeTraded == traded)) return true;
        }
        return false;
    });
}

inline TradeApi::CThostFtdcTradingAccountField Funds(TraderClient& c) {
    auto a = Fields<TradeApi::CThostFtdcTradingAccountField>(c.Ask("OnRspQryTradingAccount", [&](int id) {
        TradeApi::CThostFtdcQryTradingAccountField f{};
        return c.api->ReqQryTradingAccount(&f, id);
    }));
    return a.empty() ? TradeApi::CThostFtdcTradingAccountField{} : a[0];
}

inline std::vector<TradeApi::CThostFtdcInvestorPositionField> Positions(TraderClient& c) {
    return Fields<TradeApi::CThostFtdcInvestorPositionField>(c.Ask("OnRspQryInvestorPosition", [&](int id) {
        TradeApi::CThostFtdcQryInvestorPositionField f{};
        return c.api->ReqQryInvestorPosition(&f, id);
    }));
}

// The instrument's quote as the broker answers a query for it (brought up to now).
inline TradeApi::CThostFtdcDepthMarketDataField QuoteOf(TraderClient& c, const std::string& instrument) {
    auto quotes = Fields<TradeApi::CThostFtdcDepthMarketDataField>(c.Ask("OnRspQryDepthMarketData", [&](int id) {
        TradeApi::CThostFtdcQryDepthMarketDataField f{};
        Put(f.InstrumentID, instrument);
        return c.api->ReqQryDepthMarketData(&f, id);
    }));
    return quotes.empty() ? TradeApi::CThostFtdcDepthMarketDataField{} : quotes[0];
}

inline std::string StatementOf(TraderClient& c, const std::string& day) {
    auto pieces = Fields<TradeApi::CThostFtdcSettlementInfoField>(c.Ask("OnRspQrySettlementInfo", [&](int id) {
        TradeApi::CThostFtdcQrySettlementInfoField f{};
        Put(f.TradingDay, day);
        return c.api->ReqQrySettlementInfo(&f, id);
    }));
    std::string text;
    for (const auto& p : pieces) text += p.Content;
    return Platform::GbkToUtf8(text);
}

// A transfer request as the terminal's transfer dialog fills it (the demo investor's bank
// password unless told another).
inline TradeApi::CThostFtdcReqTransferField Transfer(const char* code, double amount,
                                                     const std::string& fundPassword, const std::string& bank = "1",
                                                     const std::string& bankPassword = "123456") {
    TradeApi::CThostFtdcReqTransferField f{};
    Put(f.TradeCode, code);
    Put(f.BankID, bank);
    Put(f.BankBranchID, "0000");
    Put(f.BrokerID, "9999");
    f.VerifyCertNoFlag = '1';
    f.BankPwdFlag = '0';
    f.SecuPwdFlag = '1';
    Put(f.AccountID, "000001");
    Put(f.Password, fundPassword);
    Put(f.BankPassWord, bankPassword);
    Put(f.CurrencyID, "RMB");
    f.TradeAmount = amount;
    return f;
}

enum class PasswordKind { Trading, Fund };

// Asks for a change of the investor's trading or fund password; returns the answer's event
// (one without a name when none came).
inline Event ChangePassword(TraderClient& c, PasswordKind kind, const std::string& oldPassword,
                            const std::string& newPassword, const std::string& investor = "000001") {
    const auto fill = [&](auto& f) {
        Put(f.BrokerID, "9999");
        Put(f.OldPassword, oldPassword);
        Put(f.NewPassword, newPassword);
    };
    std::vector<Event> answer;
    if (kind == PasswordKind::Trading) {
        answer = c.Ask("OnRspUserPasswordUpdate", [&](int id) {
            TradeApi::CThostFtdcUserPasswordUpdateField f{};
            fill(f);
            Put(f.UserID, investor);
            return c.api->ReqUserPasswordUpdate(&f, id);
        });
    } else {
        answer = c.Ask("OnRspTradingAccountPasswordUpdate", [&](int id) {
            TradeApi::CThostFtdcTradingAccountPasswordUpdateField f{};
            fill(f);
            Put(f.AccountID, investor);
            return c.api->ReqTradingAccountPasswordUpdate(&f, id);
        });
    }
    return answer.empty() ? Event{} : answer[0];
}

// A query of investor 000001's bank balance (bank "1"), with the bank's password when
// `bankPwdFlag` says one is sent.
inline TradeApi::CThostFtdcReqQueryAccountField BalanceQuery(const std::string& bankPassword, char bankPwdFlag) {
    TradeApi::CThostFtdcReqQueryAccountField f{};
    Put(f.TradeCode, "204002");
    Put(f.BankID, "1");
    Put(f.BankBranchID, "0000");
    Put(f.BrokerID, "9999");
    f.VerifyCertNoFlag = '1';
    f.BankPwdFlag = bankPwdFlag;
    f.SecuPwdFlag = '1';
    Put(f.AccountID, "000001");
    Put(f.Password, "123456");
    Put(f.BankPassWord, bankPassword);
    Put(f.CurrencyID, "RMB");
    return f;
}

}  // namespace SimTest
