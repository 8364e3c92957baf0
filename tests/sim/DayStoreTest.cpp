// What the broker keeps of a day in memory: packed orders, trades and private-flow returns
// read back as they went in, and a change of an account taken back exactly (what a refused request leaves);
// and the checksum its records carry, however it is computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sim/Account.h"
#include "sim/ChunkedVector.h"
#include "sim/FlowLog.h"
#include "sim/PackedFields.h"
#include "sim/Records.h"
#include "sim/SimConfig.h"
#include "tradeapi/TradeApiCodes.h"
#include "tradeapi/Wire.h"

using namespace Sim;
using namespace TradeApi;

namespace {

template <std::size_t N>
void Put(char (&to)[N], const std::string& text) {
    std::snprintf(to, N, "%s", text.c_str());
}

// The form a structure has after the wire: what any stored record must read back as.
template <class T>
std::string Canonical(Wire::FieldId kind, const T& field) {
    std::string wire;
    Wire::EncodeField(kind, &field, wire);
    return wire;
}

CThostFtdcOrderField Order(int ref, char status, int traded, const std::string& sysId = "") {
    CThostFtdcOrderField o{};
    Put(o.BrokerID, "9999");
    Put(o.InvestorID, "000001");
    Put(o.InstrumentID, "rb2405");
    Put(o.ExchangeID, "SHFE");
    Put(o.OrderRef, std::to_string(ref));
    Put(o.OrderSysID, sysId);
    o.FrontID = 1;
    o.SessionID = 7;
    o.Direction = Direction::Buy;
    o.CombOffsetFlag[0] = OffsetFlag::Open;
    o.CombHedgeFlag[0] = HedgeFlag::Speculation;
    o.OrderPriceType = OrderPriceType::LimitPrice;
    o.LimitPrice = 3801;
    o.VolumeTotalOriginal = 2;
    o.VolumeTraded = traded;
    o.VolumeTotal = 2 - traded;
    o.OrderStatus = status;
    return o;
}

CThostFtdcTradeField Trade(int ref, const std::string& id, char offset, char direction, int volume, double price) {
    CThostFtdcTradeField t{};
    Put(t.BrokerID, "9999");
    Put(t.InvestorID, "000001");
    Put(t.InstrumentID, "rb2405");
    Put(t.ExchangeID, "SHFE");
    Put(t.OrderRef, std::to_string(ref));
    Put(t.TradeID, id);
    Put(t.TradingDay, "20240102");
    t.OffsetFlag = offset;
    t.Direction = direction;
    t.HedgeFlag = HedgeFlag::Speculation;
    t.Volume = volume;
    t.Price = price;
    return t;
}

}  // namespace

// The chunked store of a day's records against a vector doing the same: elements added
// and cut back in runs that cross the chunks' boundaries (to the boundary, one before it,
// one after it, to nothing, past the end) read back in order at their places, and a
// full chunk's elements stay where they are while the store grows on.
TEST(ChunkedVector, ReadsBackAsAVectorAcrossChunkBoundaries) {
    using Store = ChunkedVector<std::string>;
    const std::size_t chunk = Store::kPerChunk;
    // Long enough to live on the heap: a copy or a free gone wrong shows.
    auto text = [](std::size_t n) { return "record number " + std::to_string(n) + " of the day"; };
    Store store;
    std::vector<std::string> model;
    auto expectSame = [&](const std::string& after) {
        ASSERT_EQ(store.size(), model.size()) << after;
        std::size_t i = 0;
        for (const std::string& s : store) {
            ASSERT_EQ(s, model[i]) << after << " at " << i;
            ASSERT_EQ(&store[i], &s) << after << " at " << i;
            ++i;
        }
        ASSERT_EQ(i, model.size()) << after;
        if (!model.empty()) {
            EXPECT_EQ(store.back(), model.back()) << after;
        }
    };
    auto grow = [&](std::size_t to) {
        while (model.size() < to) {
            model.push_back(text(model.size() * 7));
            if (model.size() % 2) {
                store.push_back(model.back());
            } else {
                store.emplace_back(model.back());
            }
        }
    };
    grow(2 * chunk + 3);
    const std::string* second = &store[chunk];
    grow(5 * chunk);
    EXPECT_EQ(&store[chunk], second) << "a full chunk moved";
    expectSame("growing");
    const std::size_t cuts[] = {4 * chunk + 1, 4 * chunk, 4 * chunk - 1, 2 * chunk, chunk + 1, 1, 0, 3 * chunk - 1, 9 * chunk};
    for (std::size_t cut : cuts) {
        grow(std::max(model.size(), cut) + chunk / 2);
        store.Truncate(cut);
        model.resize(std::min(model.size(), cut));
        expectSame("cut to " + std::to_string(cut));
        grow(model.size() + chunk + 2);
        expectSame("grown again after the cut to " + std::to_string(cut));
    }
    store[3] = "changed in place";
    model[3] = "changed in place";
    expectSame("a change in place");
    store.clear();
    model.clear();
    expectSame("cleared");
    grow(chunk + 1);
    expectSame("grown after clearing");
}

// Records unlike the first (the reference) in every way a field can be: full-length
// texts, other numbers, NaN and -0, all zeros; and records kept after some were dropped.
TEST(PackedFields, RecordsReadBackAsTheyWentIn) {
    std::vector<CThostFtdcOrderField> orders = {Order(1, OrderStatus::AllTraded, 2, "1"),
                                                Order(2, OrderStatus::Canceled, 1, "22")};
    CThostFtdcOrderField full = Order(3, OrderStatus::AllTraded, 2);
    std::memset(full.StatusMsg, 'x', sizeof full.StatusMsg - 1);
    std::memset(full.OrderRef, '9', sizeof full.OrderRef - 1);
    full.LimitPrice = -0.0;
    full.StopPrice = std::numeric_limits<double>::quiet_NaN();
    full.VolumeTotalOriginal = -2147483647 - 1;
    orders.push_back(full);
    orders.push_back(CThostFtdcOrderField{});
    PackedFields packed(Wire::FieldId::CThostFtdcOrderField);
    for (const auto& o : orders) packed.Add(&o);
    packed.Truncate(2);
    packed.Add(&orders[3]);
    packed.Add(&orders[2]);
    std::vector<int> expected = {0, 1, 3, 2};
    ASSERT_EQ(packed.Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        CThostFtdcOrderField back{};
        packed.Get(i, &back);
        EXPECT_EQ(Canonical(Wire::FieldId::CThostFtdcOrderField, back),
                  Canonical(Wire::FieldId::CThostFtdcOrderField, orders[static_cast<std::size_t>(expected[i])]))
            << i;
    }
    packed.Clear();
    packed.Add(&orders[1]);  // a new reference
    CThostFtdcOrderField back{};
    packed.Get(0, &back);
    EXPECT_EQ(std::string(back.OrderRef), "2");
}

namespace {

// The packed form taken one byte at a time: at each byte the longest run of its kind, of
// at most 128 bytes. Packed records already kept in memory have this form.
std::vector<unsigned char> PackedByteByByte(const std::vector<unsigned char>& bytes,
                                            const std::vector<unsigned char>& reference) {
    std::vector<unsigned char> out;
    for (std::size_t at = 0; at < bytes.size();) {
        const bool equal = bytes[at] == reference[at];
        std::size_t end = at + 1;
        while (end < bytes.size() && end - at < 128 && (bytes[end] == reference[end]) == equal) ++end;
        out.push_back(static_cast<unsigned char>((equal ? 0 : 128) + end - at - 1));
        if (!equal)
            for (std::size_t i = at; i < end; ++i) out.push_back(static_cast<unsigned char>(bytes[i] ^ reference[i]));
        at = end;
    }
    return out;
}

}  // namespace

// The packed form of bytes against a reference, whatever lies where: every length about
// the eight-byte words and the 128-byte runs, bytes equal to the reference's or not in
// runs of every length (127, 128, 129 and more bytes alike, a difference in the last
// byte only), packed within twice their length as one byte at a time packs them and
// unpacked as they were; a long run of equal bytes takes one byte per 128.
TEST(PackedFields, BytesUnpackAsTheyWerePackedWhateverTheirRuns) {
    std::mt19937 random(7);
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 127u, 128u, 129u, 255u, 256u, 300u, 555u, 1001u}) {
        std::vector<unsigned char> reference(size);
        for (unsigned char& b : reference) b = static_cast<unsigned char>(random());
        // Each pattern: whether byte i differs from the reference.
        const std::function<bool(std::size_t)> patterns[] = {
            [](std::size_t) { return false; },
            [](std::size_t) { return true; },
            [](std::size_t i) { return i % 2 == 1; },
            [](std::size_t i) { return i % 200 >= 197; },
            [](std::size_t i) { return i % 9 == 0 || i % 13 == 5; },
            [&](std::size_t) { return random() % 4 == 0; },
            [size](std::size_t i) { return i + 1 == size; },
            [](std::size_t i) { return i % 256 < 127 || (i % 256 >= 130 && i % 256 < 258); },
            [](std::size_t i) { return i >= 3 && i < 3 + 128; },
            [](std::size_t i) { return i >= 5 && i < 5 + 129; },
            [](std::size_t i) { return i < 127 || (i >= 128 + 127 && i < 128 + 127 + 129); },
        };
        for (const auto& differs : patterns) {
            std::vector<unsigned char> bytes = reference;
            for (std::size_t i = 0; i < size; ++i)
                if (differs(i)) bytes[i] = static_cast<unsigned char>(reference[i] ^ (random() % 255 + 1));
            std::vector<unsigned char> packed(2 * size + 1), back(size);
            const std::size_t n = PackBytes(bytes.data(), reference.data(), size, packed.data());
            ASSERT_LE(n, 2 * size) << size;
            EXPECT_EQ(std::vector<unsigned char>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n)),
                      PackedByteByByte(bytes, reference))
                << size;
            EXPECT_EQ(UnpackBytes(packed.data(), reference.data(), size, back.data()), packed.data() + n) << size;
            EXPECT_EQ(back, bytes) << size;
        }
        std::vector<unsigned char> packed(2 * size + 1);
        EXPECT_EQ(PackBytes(reference.data(), reference.data(), size, packed.data()), (size + 127) / 128) << size;
    }
}

// Returns kept without a journal are packed against the first of their length: a day's
// flow of every kind of return (lengths and contents unlike the first, a refusal with its
// error, a return kept as read back), returns dropped with a change, and a flow begun
// again, read back byte for byte from every position, the journal never asked.
TEST(FlowLog, ReturnsKeptInMemoryReadBackFromAnyPosition) {
    CThostFtdcOrderField full = Order(3, OrderStatus::AllTraded, 2);
    std::memset(full.StatusMsg, 'x', sizeof full.StatusMsg - 1);
    full.StopPrice = std::numeric_limits<double>::quiet_NaN();
    CThostFtdcRspInfoField refused{};
    refused.ErrorID = 31;
    Put(refused.ErrorMsg, "CTP:\xd7\xca\xbd\xf0\xb2\xbb\xd7\xe3");
    const CThostFtdcOrderField orders[] = {Order(1, OrderStatus::NoTradeQueueing, 0, "1"),
                                           Order(1, OrderStatus::AllTraded, 1, "1"), full, CThostFtdcOrderField{}};
    const CThostFtdcTradeField trade = Trade(1, "T1", OffsetFlag::Open, Direction::Buy, 1, 3801);
    auto frame = [](Wire::Msg msg, std::uint32_t sequence, const void* field, const CThostFtdcRspInfoField* info = nullptr) {
        std::string f;
        Wire::AppendFrame(f, msg, 0, true, sequence, info, field);
        return f;
    };
    std::vector<std::string> kept = {frame(Wire::Msg::RtnOrder, 1, &orders[0]), frame(Wire::Msg::RtnOrder, 2, &orders[1]),
                                     frame(Wire::Msg::RtnTrade, 3, &trade),
                                     frame(Wire::Msg::ErrRtnOrderInsert, 4, &orders[2], &refused),
                                     frame(Wire::Msg::RtnOrder, 5, &orders[2]), frame(Wire::Msg::RtnOrder, 6, &orders[3]),
                                     frame(Wire::Msg::RtnTrade, 7, nullptr)};
    FlowLog flow;
    flow.AddWritten(kept[0], std::nullopt, 1);
    for (std::size_t i = 1; i < 4; ++i) flow.Add(kept[i]);
    flow.MarkWritten(std::nullopt);
    flow.Add(frame(Wire::Msg::RtnOrder, 5, &orders[0]));  // a change not written
    flow.DropUnwritten();
    for (std::size_t i = 4; i < kept.size(); ++i) flow.Add(kept[i]);
    flow.MarkWritten(std::nullopt);
    ASSERT_EQ(flow.Size(), kept.size());
    int journalReads = 0;
    const FlowLog::JournalReader journal = [&](std::uint64_t, std::size_t, std::string&) {
        ++journalReads;
        return false;
    };
    // From every position to every end, in pieces of one return and all at once.
    for (std::size_t from = 0; from <= kept.size(); ++from)
        for (std::size_t to = from; to <= kept.size(); ++to)
            for (std::size_t bytes : {std::size_t{1}, std::size_t{1} << 20}) {
                std::string expected = "before";
                for (std::size_t i = from; i < to; ++i) expected += kept[i];
                std::string out = "before";
                std::size_t at = from;
                for (std::size_t reads = 0; at < to && reads <= kept.size(); ++reads)
                    ASSERT_TRUE(flow.Read(at, to, bytes, journal, out)) << from;
                EXPECT_EQ(at, to);
                EXPECT_EQ(out, expected) << from << " to " << to << " by " << bytes;
            }
    EXPECT_EQ(journalReads, 0);
    flow.Clear();
    flow.Add(kept[2]);
    flow.MarkWritten(std::nullopt);
    std::string out;
    std::size_t from = 0;
    ASSERT_TRUE(flow.Read(from, 1, 1 << 20, journal, out));
    EXPECT_EQ(out, kept[2]);
}

// The flow's numbers after a start that went on past the numbers given before (a crash
// lost returns 3 and 4 of five; the next is numbered 6), read back from the journal with
// their own numbers: where a client that saw each number goes on, and whether the flow
// holds that number; numbers a change took are taken back with it, never before the gap.
TEST(FlowLog, NumbersGoOnPastAGapAndSayWhereAClientThatSawOneGoesOn) {
    auto frame = [](std::uint32_t sequence) {
        std::string f;
        const CThostFtdcOrderField o = Order(static_cast<int>(sequence), OrderStatus::AllTraded, 1);
        Wire::AppendFrame(f, Wire::Msg::RtnOrder, 0, true, sequence, nullptr, &o);
        return f;
    };
    FlowLog flow;
    flow.AddWritten(frame(1), std::nullopt, 1);
    flow.AddWritten(frame(2), std::nullopt, 2);
    flow.SkipTo(6);
    flow.Add(frame(flow.NextSequence()));  // a change not written: its number is taken back
    flow.DropUnwritten();
    EXPECT_EQ(flow.NextSequence(), 6u);
    flow.Add(frame(flow.NextSequence()));
    flow.Add(frame(flow.NextSequence()));
    flow.MarkWritten(std::nullopt);
    flow.SkipTo(3);  // never back
    EXPECT_EQ(flow.NextSequence(), 8u);
    EXPECT_EQ(flow.Size(), 4u);
    const std::uint32_t numbers[] = {0, 1, 2, 6, 7};
    for (std::size_t n = 0; n <= flow.Size(); ++n) EXPECT_EQ(flow.SequenceOf(n), numbers[n]) << n;
    const struct {
        std::uint32_t seen;
        std::size_t after;
        bool held;
    } cases[] = {{0, 0, true},  {1, 1, true},  {2, 2, true},  {3, 2, false}, {5, 2, false},
                 {6, 3, true},  {7, 4, true},  {8, 4, false}, {99, 4, false}};
    for (const auto& c : cases) {
        bool held = !c.held;
        EXPECT_EQ(flow.CountThrough(c.seen, held), c.after) << c.seen;
        EXPECT_EQ(held, c.held) << c.seen;
    }
    // Read back from the journal: the same numbers.
    FlowLog again;
    for (std::size_t n = 1; n <= flow.Size(); ++n) again.AddWritten(frame(numbers[n]), std::nullopt, numbers[n]);
    EXPECT_EQ(again.NextSequence(), 8u);
    for (std::size_t n = 0; n <= again.Size(); ++n) EXPECT_EQ(again.SequenceOf(n), numbers[n]) << n;
}

// Returns in a journal, between records of other kinds, read back in pieces of about a
// given size: every piece whole returns, at least one, none past the end asked for, and
// all of them once and in order whatever the size; a journal that holds something else
// where a return should be is a failure, not a shorter answer.
TEST(FlowLog, ReturnsInTheJournalReadBackInPieces) {
    std::string journal = "head";
    std::vector<std::string> returns;
    FlowLog flow;
    for (int i = 1; i <= 40; ++i) {
        CThostFtdcOrderField order = Order(i, OrderStatus::AllTraded, 1, std::to_string(i));
        std::string frame;
        Wire::AppendFrame(frame, Wire::Msg::RtnOrder, 0, true, static_cast<std::uint32_t>(i), nullptr, &order);
        journal += std::string(static_cast<std::size_t>(i % 7) * 13, 'r');  // other records, checksums
        flow.AddWritten(frame, journal.size(), static_cast<std::uint32_t>(i));
        journal += frame;
        returns.push_back(frame);
    }
    int reads = 0;
    const FlowLog::JournalReader read = [&](std::uint64_t offset, std::size_t size, std::string& out) {
        ++reads;
        if (offset + size > journal.size()) return false;
        out = journal.substr(static_cast<std::size_t>(offset), size);
        return true;
    };
    const std::size_t frame = returns[0].size();
    for (std::size_t bytes : {std::size_t{1}, frame, frame + 1, 5 * frame, std::size_t{1} << 20})
        for (std::size_t from : {std::size_t{0}, std::size_t{17}})
            for (std::size_t to : {std::size_t{17}, std::size_t{39}, std::size_t{40}, std::size_t{99}}) {
                if (from > to) continue;
                std::string out;
                std::size_t at = from, pieces = 0;
                while (at < std::min<std::size_t>(to, 40) && pieces <= 40) {
                    const std::size_t before = out.size(), was = at;
                    ASSERT_TRUE(flow.Read(at, to, bytes, read, out));
                    ASSERT_GT(at, was);
                    // About `bytes`: never a return more than needed to reach them.
                    EXPECT_LT(out.size() - before, std::max(bytes, frame) + frame);
                    ++pieces;
                }
                std::string expected;
                for (std::size_t i = from; i < std::min<std::size_t>(to, 40); ++i) expected += returns[i];
                EXPECT_EQ(out, expected) << "from " << from << " to " << to << " by " << bytes;
            }
    EXPECT_GT(reads, 0);
    journal.replace(journal.size() - frame, 4, "\xff\xff\xff\x7f");  // the last return's length damaged
    std::string out;
    std::size_t at = 30;
    EXPECT_FALSE(flow.Read(at, 40, 1 << 20, read, out));
}

// A change that opened an order, finished another, traded and closed lots is taken back:
// orders, trades, lots, money and what can be closed are as before it, the change's new
// order is found no more, and the day goes on.
TEST(Account, AChangeIsTakenBackExactly) {
    Universe universe = Universe::Build("20240102");
    Market market(universe, 7, "20240102", {}, FromChina(2024, 1, 2, 9, 0, 0));
    Account a(DefaultConfig().investors[0], "9999");
    a.BeginDay("20240102", 1000000, {});
    a.ApplyOrder(Order(1, OrderStatus::NoTradeQueueing, 0, "1"), universe, market);
    a.ApplyOrder(Order(2, OrderStatus::NoTradeQueueing, 0, "2"), universe, market);
    a.ApplyOrder(Order(2, OrderStatus::AllTraded, 2, "2"), universe, market);
    a.ApplyTrade(Trade(2, "T1", OffsetFlag::Open, Direction::Buy, 2, 3801), universe, market);

    auto snapshot = [&] {
        std::string s;
        for (const OrderEntry& o : a.Orders())
            s += Canonical(Wire::FieldId::CThostFtdcOrderField, o.field) + std::to_string(o.frozenMargin) + "|";
        for (const TradeInfo& t : a.Trades())
            s += Canonical(Wire::FieldId::CThostFtdcTradeField, t.field) + std::to_string(t.commission) + "|";
        auto addLots = [&s](const auto& lots) {
            for (const Detail& d : lots) s += d.tradeId + ":" + std::to_string(d.volume) + "/" + std::to_string(d.closeVolume) + "|";
        };
        addLots(a.Details());
        addLots(a.ClosedDetails());
        Money m = a.Funds(universe, market);
        s += std::to_string(m.available) + "|" + std::to_string(m.frozenMargin) + "|" + std::to_string(m.closeProfit) + "|" +
             std::to_string(m.commission) + "|" + std::to_string(a.Closes().size()) + "|" +
             std::to_string(a.ClosableVolume("rb2405", PosiDirection::Long, HedgeFlag::Speculation).Total()) + "|" +
             std::to_string(a.MaxOrderRef());
        return s;
    };
    const std::string before = snapshot();
    const std::size_t working = a.Orders().Live().size();

    a.Save();
    a.ApplyOrder(Order(1, OrderStatus::AllTraded, 2, "1"), universe, market);
    a.ApplyTrade(Trade(1, "T2", OffsetFlag::Open, Direction::Buy, 2, 3801), universe, market);
    CThostFtdcOrderField close = Order(3, OrderStatus::AllTraded, 2, "3");
    close.Direction = Direction::Sell;
    close.CombOffsetFlag[0] = OffsetFlag::CloseToday;
    a.ApplyOrder(close, universe, market);
    a.ApplyTrade(Trade(3, "T3", OffsetFlag::CloseToday, Direction::Sell, 2, 3810), universe, market);
    ASSERT_NE(snapshot(), before);
    a.Undo();

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(a.Orders().Live().size(), working);
    EXPECT_FALSE(a.OrderRefUsed(1, 7, "3"));
    EXPECT_FALSE(a.FindOrderBySysId("SHFE", "3"));
    ASSERT_TRUE(a.FindOrderBySysId("SHFE", "1"));
    EXPECT_EQ(a.FindOrderBySysId("SHFE", "1")->field.OrderStatus, OrderStatus::NoTradeQueueing);

    // The day goes on where it stood: the same change again, kept this time.
    a.Save();
    a.ApplyOrder(close, universe, market);
    a.Keep();
    EXPECT_EQ(a.Orders().size(), 3u);
    EXPECT_EQ(a.FindOrder(1, 7, "3")->index, 2u);
}

// The records' checksum is CRC-32 (the files written by any broker say so) whatever the
// length and alignment, the blocks taken eight or sixty-four bytes at a time included.
TEST(Records, TheChecksumIsCrc32ForAnyLength) {
    auto bitwise = [](const unsigned char* p, std::size_t n) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= p[i];
            for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    };
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    std::mt19937 random(3);
    std::vector<unsigned char> bytes(70000);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    for (std::size_t n : {0, 1, 7, 8, 15, 16, 63, 64, 65, 127, 128, 129, 1000, 4096, 69999}) {
        for (std::size_t offset : {0, 1, 3}) {
            if (offset + n > bytes.size()) continue;
            EXPECT_EQ(Crc32(bytes.data() + offset, n), bitwise(bytes.data() + offset, n)) << n << " at " << offset;
        }
    }
}
