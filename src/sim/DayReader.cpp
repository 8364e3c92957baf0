// Replaying kept days.
#include "sim/DayReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <type_traits>
#include <variant>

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

// A frame of a journal record and its field, decoded once.
struct Decoded {
    DecodedFrame f;
    std::variant<std::monostate, CThostFtdcOrderField, CThostFtdcTradeField, CThostFtdcTransferSerialField,
                 CThostFtdcSettlementInfoConfirmField, CThostFtdcInvestorPositionDetailField>
        field;

    // Decodes the field in its place (no copy of it is made).
    template <class T>
    void Take() {
        if (!f.Field(field.emplace<T>())) field = std::monostate();
    }
    void Read(std::string_view frame) {
        std::size_t length = 0;
        std::string why;
        field = std::monostate();
        if (Wire::ParseFrame(reinterpret_cast<const unsigned char*>(frame.data()), frame.size(), f, length, why) !=
            Wire::ParseResult::Frame)
            f = DecodedFrame();  // applied as nothing
        switch (f.msg) {
        case Msg::RtnOrder: return Take<CThostFtdcOrderField>();
        case Msg::RtnTrade: return Take<CThostFtdcTradeField>();
        case Msg::RspQryTransferSerial: return Take<CThostFtdcTransferSerialField>();
        case Msg::RspSettlementInfoConfirm: return Take<CThostFtdcSettlementInfoConfirmField>();
        // Delivered lots a session of the investor was told of.
        case Msg::RspQryInvestorPositionDetail: return Take<CThostFtdcInvestorPositionDetailField>();
        default: return;
        }
    }
    // Whether the field names the investor and broker, or none ("": fields of earlier
    // versions, and the refusals of orders, which carry what the client sent whoever it
    // named, are not checked); else `owner` says whose it is.
    bool Of(const std::string& investor, const std::string& broker, std::string& owner) const {
        return std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
                    return true;
                } else {
                    const auto named = [](const auto& text, const std::string& name) {
                        return text[0] == 0 || (name.size() < sizeof text && text[name.size()] == 0 &&
                                                std::memcmp(text, name.data(), name.size()) == 0);
                    };
                    if (named(v.InvestorID, investor) && named(v.BrokerID, broker)) return true;
                    owner = std::string("investor ") + v.InvestorID + " of broker " + v.BrokerID;
                    return false;
                }
            },
            field);
    }
    // The place it takes in the account's day: its number in the private flow (returns) or
    // among the day's transfers; 0 for none.
    std::size_t Place() const {
        switch (f.msg) {
        case Msg::RtnOrder:
        case Msg::RtnTrade:
        case Msg::ErrRtnOrderInsert:
        case Msg::ErrRtnOrderAction:
        case Msg::RtnErrorConditionalOrder:
            return f.sequence;
        case Msg::RspQryTransferSerial: {
            const auto* t = std::get_if<CThostFtdcTransferSerialField>(&field);
            return t && t->PlateSerial > 0 ? static_cast<std::size_t>(t->PlateSerial) : 0;
        }
        default:
            return 0;
        }
    }
};

// The transfer in its journal form, to tell one kept from another.
std::string TransferFrame(const CThostFtdcTransferSerialField& t) {
    std::string frame;
    Wire::AppendFrame(frame, Msg::RspQryTransferSerial, 0, true, 0, nullptr, &t);
    return frame;
}

// "" when the frame is the very return or transfer the account's day holds at its place;
// otherwise what is wrong.
std::string Differs(const Account& account, const Decoded& d, std::string_view frame, std::size_t place,
                    const FlowLog::JournalReader& readBack) {
    const std::string what = (d.f.msg == Msg::RspQryTransferSerial ? "transfer " : "return ") +
                             std::to_string(place) +
                             (d.f.msg == Msg::RspQryTransferSerial ? " of the day" : " of the private flow");
    if (const auto* t = std::get_if<CThostFtdcTransferSerialField>(&d.field))
        return TransferFrame(*t) == TransferFrame(account.Transfers()[place - 1])
                   ? ""
                   : "a record that puts another transfer where " + what + " was read";
    // The flow's numbers go up, not always by one (past a lost end of the journal).
    bool given = false;
    const std::size_t n = account.Flow().CountThrough(static_cast<std::uint32_t>(place), given);
    if (!given) return "a record at " + what + ", a number the flow passed over";
    std::size_t from = n - 1;
    std::string held;
    if (!account.Flow().Read(from, n, 1, readBack, held))
        return "a record at " + what + ", which cannot be read back to tell whether it repeats it";
    return held == frame ? "" : "a record that puts another order's or trade's return where " + what + " was read";
}

// Applies one frame of the journal, found at `offset` of the file, to the account's day.
void Apply(Account& account, const Decoded& d, std::string_view frame, std::uint64_t offset, const Universe& universe,
           const Market& market, DayCounters& counters) {
    if (const auto* o = std::get_if<CThostFtdcOrderField>(&d.field)) {
        account.ApplyOrder(*o, universe, market);
        account.Flow().AddWritten(frame, offset, d.f.sequence);
        counters.Note(o->ExchangeID, o->OrderSysID, "", o->OrderLocalID, o->BrokerOrderSeq);
    } else if (const auto* t = std::get_if<CThostFtdcTradeField>(&d.field)) {
        account.ApplyTrade(*t, universe, market);
        account.Flow().AddWritten(frame, offset, d.f.sequence);
        counters.Note(t->ExchangeID, "", t->TradeID, "", 0);
    } else if (const auto* transfer = std::get_if<CThostFtdcTransferSerialField>(&d.field)) {
        account.ApplyTransfer(*transfer);
    } else if (const auto* c = std::get_if<CThostFtdcSettlementInfoConfirmField>(&d.field)) {
        account.ApplyConfirmation(*c);
    } else if (const auto* told = std::get_if<CThostFtdcInvestorPositionDetailField>(&d.field)) {
        account.ApplyDeliveriesTold({DeliveryOfField(*told)});
    } else if (d.f.msg == Msg::ErrRtnOrderInsert || d.f.msg == Msg::ErrRtnOrderAction ||
               d.f.msg == Msg::RtnErrorConditionalOrder) {
        account.Flow().AddWritten(frame, offset, d.f.sequence);
    }
}

// Applies one record of the journal to the account's day: "" when it was applied, or
// passed over as a repeat of what the day holds (a record written twice: each return and
// transfer of it is the one the day holds at its place); otherwise why the record is
// damage: one of another investor or broker, or one that puts other returns or transfers
// where the day holds some. Nothing of a record that is damage is applied.
std::string ApplyRecord(Account& account, const std::string& broker, const std::vector<FrameAt>& frames,
                        const FlowLog::JournalReader& readBack, const Universe& universe, const Market& market,
                        DayCounters& counters, Repeats& repeats) {
    thread_local std::vector<Decoded> decoded;
    decoded.resize(std::max(decoded.size(), frames.size()));
    std::size_t placed = 0, taken = 0;
    std::string differs;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Decoded& d = decoded[i];
        d.Read(frames[i].frame);
        if (std::string owner; !d.Of(account.Id(), broker, owner))
            return "a record of " + owner + ", not of investor " + account.Id() + " of broker " + broker;
        const std::size_t place = d.Place();
        if (place == 0) continue;
        ++placed;
        // A place beyond those the day holds: a new return or transfer.
        if (d.f.msg == Msg::RspQryTransferSerial ? place > account.Transfers().size()
                                                  : place >= account.Flow().NextSequence())
            continue;
        ++taken;
        if (differs.empty()) differs = Differs(account, d, frames[i].frame, place, readBack);
    }
    if (taken > 0) {
        if (!differs.empty()) return differs;
        if (taken < placed) return "a record that repeats returns or transfers read before and adds others";
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (decoded[i].Place() != 0) repeats.Note(frames[i].offset);
        return "";
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        Apply(account, decoded[i], frames[i].frame, frames[i].offset, universe, market, counters);
    return "";
}

void ReadDay(AccountStore& store, const std::string& broker, const std::string& day, bool recover,
             const Universe& universe, const Market& market, DayRead& read) {
    Account& account = *read.account;
    double preBalance = 0;
    std::vector<Detail> details;
    std::vector<Delivery> deliveries;
    std::string settledDay;
    if (!store.LoadStart(broker, account.Id(), day, preBalance, details, deliveries, account.bankBalances, settledDay,
                         read.error, &read.startMissing)) {
        read.error = "the start of " + day + " for investor " + account.Id() + " cannot be read: " + read.error;
        return;
    }
    account.BeginDay(day, preBalance, details, settledDay, std::move(deliveries));
    Repeats repeats;
    auto apply = [&](const std::vector<FrameAt>& frames, const FlowLog::JournalReader& readBack) {
        return ApplyRecord(account, broker, frames, readBack, universe, market, read.counters, repeats);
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
