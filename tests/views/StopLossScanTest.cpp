// The automatic stop loss's queues and scan: what is queued when, how bursts collapse,
// and what the builders are handed.
#include <gtest/gtest.h>

#include "settings/Config.h"
#include "views/logic/StopLossScan.h"

using namespace VxDataType;

namespace {

// Records the builders' calls as text.
class RecordingBuilder : public IStopOrderBuilder {
public:
    // The text reads c for the closable volume, t for the close-today volume and @ for the basis
    // price, so an expected string shows which price was chosen.
    void UpdateStopOrders(const CStopPositionSummary& p, const CVxTypeInstrumentID& id) override {
        calls.push_back("position " + id.ToString() + " " + p.Direction.ToString() + " c" + p.CloseVolume.ToString() +
                        " t" + p.CloseTodayVolume.ToString() + " @" + p.BasisPrice.ToString());
    }
    // Direction and hedge flag are not recorded, so the lots expectations say nothing about them.
    void UpdateStopOrdersByOpenPrice(const CStopLotGroups& lots, const CVxTypeInstrumentID& id, CVxEnumDirection,
                                     CVxEnumHedgeFlag, const CVxTypeVolume& c, const CVxTypeVolume& t) override {
        std::string text = "lots " + id.ToString() + " c" + c.ToString() + " t" + t.ToString();
        // The cast drops the decimals std::to_string would print for a double; groups appear in
        // the container's own order.
        for (const auto& [price, volume] : lots) text += " " + std::to_string(static_cast<int>(price)) + "x" + volume.ToString();
        calls.push_back(text);
    }
    std::vector<std::string> calls;
};

// The total splits into older and today's volume: 5 with 2 today gives 3 and 2. The two prices
// differ on purpose, so 3501 or 3502 in a recorded call tells which one served as basis.
CVxStructPosition Position(const char* id, double volume, double today = 0, int exchange = CVxEnumExchangeType::SHFE) {
    CVxStructPosition p;
    p.InstrumentID = id;
    p.ExchangeID = exchange;
    p.Position = CVxTypeVolume(volume);
    p.TodayVolume = CVxTypeVolume(today);
    p.ClosableOlder = CVxTypeVolume(volume - today);
    p.ClosableToday = CVxTypeVolume(today);
    p.PositionPrice = CVxTypePrice(3501);
    p.OpenPrice = CVxTypePrice(3502);
    return p;
}

CVxStructPositionDetail Lot(const char* id, double volume, double price, int exchange = CVxEnumExchangeType::SHFE) {
    CVxStructPositionDetail d;
    d.InstrumentID = id;
    d.ExchangeID = exchange;
    d.Volume = CVxTypeVolume(volume);
    d.OpenPrice = CVxTypePrice(price);
    return d;
}

class StopScan : public ::testing::Test {
protected:
    StopScan() : config(false), queue(config) {
        CVxStructAutoStopLoss setting;
        setting.InstrumentID = "rb";
        setting.StopLoss = 10;
        config.m_StopLossConfig.Set(setting);
    }
    // Clearing first means the result holds this scan's calls alone, so an empty result proves
    // that nothing was handed over again.
    std::vector<std::string> Scan() {
        builder.calls.clear();
        // A missing key returns false and leaves the row untouched. The position test never fills
        // rows, so its volumes come from what was queued.
        queue.Scan(&builder, [this](const CStopLossQueue::Key& key, CVxStructPosition& row) {
            auto it = rows.find(key);
            if (it == rows.end()) return false;
            row = it->second;
            return true;
        });
        return builder.calls;
    }

    // Must stay declared before queue, whose constructor takes it: members are initialised in
    // declaration order.
    CConfig config;
    CStopLossQueue queue;
    RecordingBuilder builder;
    std::map<CStopLossQueue::Key, CVxStructPosition> rows;
};

TEST_F(StopScan, PositionsQueueOnlyAfterStartUpWithSettingsAndCollapse) {
    queue.QueuePosition(Position("rb2410", 1), nullptr);
    EXPECT_TRUE(Scan().empty());  // the start-up snapshot makes no stops

    queue.SetAllInited();
    const CVxStructPosition one = Position("rb2410", 1), two = Position("rb2410", 2), three = Position("rb2410", 3);
    queue.QueuePosition(one, nullptr);
    queue.QueuePosition(two, &one);
    queue.QueuePosition(three, &two);
    // Three changes to one position give one call with the last volume, 3.
    EXPECT_EQ(Scan(), (std::vector<std::string>{"position rb2410 买　 c3 t0 @3501.00"}));
    EXPECT_TRUE(Scan().empty());  // handed over once

    CVxStructPosition nudged = three;
    // A difference of 0.0005 in volume counts as no change, so nothing is queued.
    nudged.Position.value += 0.0005;
    queue.QueuePosition(nudged, &three);
    EXPECT_TRUE(Scan().empty());
    queue.QueuePosition(Position("rb2410", 0), &three);  // flat: still handed over
    config.m_StopLossPriceSelector = COptionEnumPositionPriceSelector::OpenAverage;  // read at scan time
    EXPECT_EQ(Scan(), (std::vector<std::string>{"position rb2410 买　 c0 t0 @3502.00"}));

    config.m_StopLossConfig.clear();
    queue.QueuePosition(Position("rb2410", 5), nullptr);
    EXPECT_TRUE(Scan().empty());
}

TEST_F(StopScan, LotsQueueByOpenPriceAndGetTheRowsVolumes) {
    config.m_StopLossPriceSelector = COptionEnumPositionPriceSelector::EachOpen;
    queue.SetAllInited();
    queue.QueuePosition(Position("rb2410", 1), nullptr);  // whole positions are not queued now
    // a and b share the open price 3500 and merge into 3500x2, while c stays apart as 3510x1.
    const CVxStructPositionDetail a = Lot("rb2410", 1, 3500), b = Lot("rb2410", 1, 3500), c = Lot("rb2410", 1, 3510);
    queue.QueueDetail(a, nullptr);
    queue.QueueDetail(b, nullptr);
    queue.QueueDetail(c, nullptr);
    const CVxStructPositionDetail dce = Lot("m2409", 2, 3000, CVxEnumExchangeType::DCE);
    // The fixture has a setting for rb only, yet this lot is still expected in the scan.
    queue.QueueDetail(dce, nullptr);
    queue.QueueDetail(dce, &dce);  // unchanged: nothing more
    // Both rows hold 3 older and 2 today. SHFE closes today's volume separately, giving c3 t2; DCE
    // does not, giving c5 t0.
    rows[Position("rb2410", 5, 2).GetKey()] = Position("rb2410", 5, 2);
    rows[Position("m2409", 5, 2, CVxEnumExchangeType::DCE).GetKey()] = Position("m2409", 5, 2, CVxEnumExchangeType::DCE);
    EXPECT_EQ(Scan(), (std::vector<std::string>{"lots m2409 c5 t0 3000x2", "lots rb2410 c3 t2 3500x2 3510x1"}));

    // A lot closed to zero still triggers a call, but with no price group; with its row gone too,
    // both volumes are zero.
    const CVxStructPositionDetail closed = Lot("rb2410", 0, 3500);
    queue.QueueDetail(closed, &a);
    rows.clear();
    EXPECT_EQ(Scan(), (std::vector<std::string>{"lots rb2410 c0 t0"}));
}

}  // namespace
