// Replaying kept days.
#include "sim/DayReader.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "sim/SimLog.h"
#include "tradeapi/Wire.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

namespace {

int NumberOf(std::string_view text) {
    int n = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9' && n < 100000000) n = n * 10 + (c - '0');
    }
    return n;
}

// Raises the number kept for the exchange to `n`.
void Raise(std::map<std::string, int, std::less<>>& numbers, std::string_view exchange, int n) {
    auto it = numbers.find(exchange);
    if (it == numbers.end())
        numbers.emplace(std::string(exchange), n);
    else
        it->second = std::max(it->second, n);
}

// Returns and transfers of a journal that repeat ones read before it (a record written
// twice): where the first and the last are, and how many.
struct Repeats {
    std::size_t count = 0;
    std::uint64_t first = 0, last = 0;
    void Note(std::uint64_t offset) {
        if (count++ == 0) first = offset;
        last = offset;
    }
};

// Whether the frame repeats a return or a transfer the account's day already holds: the
// private flow numbers its returns in ascending order, the transfers count theirs.
bool Repeated(const Account& account, const DecodedFrame& f) {
    switch (f.msg) {
    case Msg::RtnOrder:
    case Msg::RtnTrade:
    case Msg::ErrRtnOrderInsert:
    case Msg::ErrRtnOrderAction:
    case Msg::RtnErrorConditionalOrder:
        return f.sequence != 0 && f.sequence < account.Flow().NextSequence();
    case Msg::RspQryTransferSerial: {
        CThostFtdcTransferSerialField t{};
        return f.Field(t) && t.PlateSerial > 0 && static_cast<std::size_t>(t.PlateSerial) <= account.Transfers().size();
    }
    default:
        return false;
    }
}

// Applies one frame of the journal, found at `offset` of the file, to the account's day;
// one that repeats what the day holds is noted, not applied again.
void Apply(Account& account, std::string_view frame, std::uint64_t offset, const Universe& universe,
           const Market& market, DayCounters& counters, Repeats& repeats) {
    DecodedFrame f;
    std::size_t length = 0;
    std::string why;
    if (Wire::ParseFrame(reinterpret_cast<const unsigned char*>(frame.data()), frame.size(), f, length, why) !=
        Wire::ParseResult::Frame)
        return;
    if (Repeated(account, f)) {
        repeats.Note(offset);
        return;
    }
    switch (f.msg) {
    case Msg::RtnOrder: {
        CThostFtdcOrderField o{};
        if (!f.Field(o)) break;
        account.ApplyOrder(o, universe, market);
        account.Flow().AddWritten(frame, offset, f.sequence);
        counters.Note(o.ExchangeID, o.OrderSysID, "", o.OrderLocalID, o.BrokerOrderSeq);
        break;
    }
    case Msg::RtnTrade: {
        CThostFtdcTradeField t{};
        if (!f.Field(t)) break;
        account.ApplyTrade(t, universe, market);
        account.Flow().AddWritten(frame, offset, f.sequence);
        counters.Note(t.ExchangeID, "", t.TradeID, "", 0);
        break;
    }
    case Msg::ErrRtnOrderInsert:
    case Msg::ErrRtnOrderAction:
    case Msg::RtnErrorConditionalOrder:
        account.Flow().AddWritten(frame, offset, f.sequence);
        break;
    case Msg::RspQryTransferSerial: {
        CThostFtdcTransferSerialField t{};
        if (f.Field(t)) account.ApplyTransfer(t);
        break;
    }
    case Msg::RspQryInvestorPositionDetail: {
        // Delivered lots a session of the investor was told of.
        CThostFtdcInvestorPositionDetailField d{};
        if (f.Field(d)) account.ApplyDeliveriesTold({DeliveryOfField(d)});
        break;
    }
    case Msg::RspSettlementInfoConfirm: {
        CThostFtdcSettlementInfoConfirmField c{};
        if (f.Field(c)) account.ApplyConfirmation(c);
        break;
    }
    default:
        break;
    }
}

void ReadDay(AccountStore& store, const std::string& broker, const std::string& day, bool recover,
             const Universe& universe, const Market& market, DayRead& read) {
    Account& account = *read.account;
    double preBalance = 0;
    std::vector<Detail> details;
    std::vector<Delivery> deliveries;
    std::string settledDay;
    if (!store.LoadStart(broker, account.Id(), day, preBalance, details, deliveries, account.bankBalances, settledDay,
                         read.error)) {
        read.error = "the start of " + day + " for investor " + account.Id() + " cannot be read: " + read.error;
        return;
    }
    account.BeginDay(day, preBalance, details, settledDay, std::move(deliveries));
    Repeats repeats;
    auto apply = [&](std::string_view frame, std::uint64_t offset) {
        Apply(account, frame, offset, universe, market, read.counters, repeats);
    };
    if (store.LoadJournal(broker, account.Id(), day, recover, apply, read.error) && repeats.count > 0)
        Log(store.JournalPath(broker, account.Id(), day) + ": " + std::to_string(repeats.count) +
            " returns or transfers from byte " + std::to_string(repeats.first) + " to byte " +
            std::to_string(repeats.last) +
            " repeat ones read before them (records written twice): they are not applied again");
}

}  // namespace

void DayCounters::Note(std::string_view exchange, std::string_view sysId, std::string_view tradeId,
                       std::string_view localId, int brokerSeq) {
    if (sysId.substr(0, kConditionalPrefix.size()) == kConditionalPrefix)
        Raise(conditionalIds, exchange, NumberOf(sysId));
    else if (!sysId.empty())
        Raise(sysIds, exchange, NumberOf(sysId));
    if (!tradeId.empty()) Raise(tradeIds, exchange, NumberOf(tradeId));
    if (localId.size() > 8) Raise(localIds, exchange, NumberOf(localId.substr(localId.size() - 8)));
    brokerOrderSeq = std::max(brokerOrderSeq, brokerSeq);
}

void ReadDays(AccountStore& store, const std::string& broker, const std::string& day, bool recover,
              const Universe& universe, const Market& market, std::vector<DayRead>& read) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < read.size();) ReadDay(store, broker, day, recover, universe, market, read[i]);
    };
    const std::size_t threads = std::min<std::size_t>({read.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace Sim
