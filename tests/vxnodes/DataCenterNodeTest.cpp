// Data-centre nodes on a real trading core: instruments and investors, the snapshot
// handed over once all six parts have arrived (in either order, empty parts included),
// the switch to all-initialised and the branch on it.
#include "LibraryFixture.h"
#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "datatype/VxQuoteBlocks.h"

using namespace NodesTest;
using namespace VxDataType;

namespace {

class DataCenterNodes : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        data = library.Make("DATACENTER_All", &log);
    }
    void Call(const char* pin, const CVxParam& param) { data->GetInPin(pin)->Call(CTopic(), param); }
    // Every snapshot part but the account, empty.
    void FiveEmptyParts() {
        Call("SetSnapPositionDetails", CVxParam(std::vector<CVxStructPositionDetail>()));
        Call("SetSnapPositionCombines", CVxParam(std::vector<CVxStructPositionDetail>()));
        Call("SetSnapOrders", CVxParam(std::vector<CVxStructOrder>()));
        Call("SetSnapTrades", CVxParam(std::vector<CVxStructTrade>()));
        Call("SetSnapQuotes", CVxParam(std::vector<CVxStructQuote>()));
    }
    int HandOvers() const {
        int count = 0;
        for (const auto& f : log.fired) count += f.pin == "SetSnapshotOK";
        return count;
    }
    FireLog& log = library.NewLog();
    CVxNode* data = nullptr;
};

CVxStructInstrument Instrument(const char* id) {
    CVxStructInstrument instrument;
    instrument.InstrumentID = id;
    instrument.ProductID = "rb";
    instrument.VolumeMultiple = CVxTypeMultiple(10);
    instrument.Normalize();
    return instrument;
}

}  // namespace

TEST_F(DataCenterNodes, InstrumentsAndTheFirstInvestorGoToTheCore) {
    Call("SetInitData", CVxParam(std::vector<CVxStructInstrument>{Instrument("rb2405"), Instrument("rb2410")}));
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"SetInitDataOK"});
    EXPECT_EQ(Core().Instruments().size(), 2u);

    Call("SetInvestors", CVxParam(std::vector<CVxStructInvestor>()));
    std::vector<CVxStructInvestor> investors(3);
    investors[0].InvestorID = "000001";
    investors[1].InvestorID = "000002";
    Call("SetInvestors", CVxParam(investors));
    EXPECT_EQ(Core().GetInvestor().InvestorID.ToString(), "000001");

    Call("SetInitData", CVxParam(std::string("wrong type")));
    EXPECT_EQ(log.fired.size(), 1u);
}

TEST_F(DataCenterNodes, TheSnapshotIsHandedOverOnceAllSixPartsArrived) {
    // Account first: the fifth of the others completes it.
    Call("SetSnapAccount", CVxParam(CVxStructAccount()));
    Call("SetSnapPositionDetails", CVxParam(std::vector<CVxStructPositionDetail>()));
    Call("SetSnapPositionCombines", CVxParam(std::vector<CVxStructPositionDetail>()));
    Call("SetSnapOrders", CVxParam(std::vector<CVxStructOrder>()));
    Call("SetSnapTrades", CVxParam(std::vector<CVxStructTrade>()));
    EXPECT_EQ(HandOvers(), 0);
    Call("SetSnapQuotes", CVxParam(std::vector<CVxStructQuote>()));
    EXPECT_EQ(HandOvers(), 1);

    // The account alone does nothing afterwards; the others first, then the account.
    Call("SetSnapAccount", CVxParam(CVxStructAccount()));
    EXPECT_EQ(HandOvers(), 1);
    FiveEmptyParts();
    EXPECT_EQ(HandOvers(), 2);
    FiveEmptyParts();
    Call("SetSnapTrades", CVxParam(std::string("wrong type")));
    EXPECT_EQ(HandOvers(), 2);
    Call("SetSnapAccount", CVxParam(CVxStructAccount()));
    EXPECT_EQ(HandOvers(), 3);
}

TEST_F(DataCenterNodes, TheQuotesReachTheCoreWhetherTheyArriveLastOrFirst) {
    Call("SetInitData", CVxParam(std::vector<CVxStructInstrument>{Instrument("rb2405")}));
    auto quotes = [](double last) {
        std::vector<CVxStructQuote> list(1);
        list[0].InstrumentID = "rb2405";
        list[0].LastPrice = CVxTypePrice(last);
        list[0].Volume = CVxTypeVolume(10);
        return list;
    };
    // The quotes complete the snapshot.
    Call("SetSnapAccount", CVxParam(CVxStructAccount()));
    Call("SetSnapPositionDetails", CVxParam(std::vector<CVxStructPositionDetail>()));
    Call("SetSnapPositionCombines", CVxParam(std::vector<CVxStructPositionDetail>()));
    Call("SetSnapOrders", CVxParam(std::vector<CVxStructOrder>()));
    Call("SetSnapTrades", CVxParam(std::vector<CVxStructTrade>()));
    Call("SetSnapQuotes", CVxParam(quotes(3800)));
    ASSERT_EQ(HandOvers(), 1);
    ASSERT_NE(Core().GetQuote(CVxTypeInstrumentID("rb2405")), nullptr);
    EXPECT_DOUBLE_EQ(Core().GetQuote(CVxTypeInstrumentID("rb2405"))->LastPrice.value, 3800);

    // The quotes wait for the account; an earlier list of them is not handed over again.
    Call("SetSnapQuotes", CVxParam(quotes(3900)));
    Call("SetSnapPositionDetails", CVxParam(std::vector<CVxStructPositionDetail>()));
    Call("SetSnapPositionCombines", CVxParam(std::vector<CVxStructPositionDetail>()));
    Call("SetSnapOrders", CVxParam(std::vector<CVxStructOrder>()));
    Call("SetSnapTrades", CVxParam(std::vector<CVxStructTrade>()));
    EXPECT_EQ(HandOvers(), 1);
    Call("SetSnapAccount", CVxParam(CVxStructAccount()));
    ASSERT_EQ(HandOvers(), 2);
    EXPECT_DOUBLE_EQ(Core().GetQuote(CVxTypeInstrumentID("rb2405"))->LastPrice.value, 3900);
}

// The quote query's answer comes in blocks. Kept while other parts are to come, it is
// the answer itself (its blocks shared): a later answer replaces it unloaded, and the
// one handed over is loaded once, each block emptied by the load.
TEST_F(DataCenterNodes, TheQuoteAnswersBlocksAreLoadedOnceWithTheLatestAnswer) {
    Call("SetInitData", CVxParam(std::vector<CVxStructInstrument>{Instrument("rb2405"), Instrument("rb2410")}));
    auto answer = [](double last) {
        CVxQuoteBlocks blocks;
        for (const char* id : {"rb2405", "rb2410"}) {
            CVxStructQuote quote;
            quote.InstrumentID = id;
            quote.LastPrice = CVxTypePrice(last);
            quote.Volume = CVxTypeVolume(10);
            blocks.push_back(std::make_shared<CVxQuoteBlock>(CVxQuoteBlock{quote}));
        }
        return blocks;
    };
    const CVxQuoteBlocks earlier = answer(3800), latest = answer(3900);
    FiveEmptyParts();
    Call("SetSnapQuotes", CVxParam(earlier));
    Call("SetSnapQuotes", CVxParam(latest));
    EXPECT_EQ(HandOvers(), 0);
    Call("SetSnapAccount", CVxParam(CVxStructAccount()));
    ASSERT_EQ(HandOvers(), 1);
    for (const char* id : {"rb2405", "rb2410"}) {
        ASSERT_NE(Core().GetQuote(CVxTypeInstrumentID(id)), nullptr);
        EXPECT_DOUBLE_EQ(Core().GetQuote(CVxTypeInstrumentID(id))->LastPrice.value, 3900);
    }
    for (const auto& block : latest) EXPECT_TRUE(block->empty());
    for (const auto& block : earlier) EXPECT_EQ(block->size(), 1u);
}

TEST_F(DataCenterNodes, TheCoreBuildsPositionsFromTheHandedDetails) {
    Call("SetInitData", CVxParam(std::vector<CVxStructInstrument>{Instrument("rb2405")}));
    CVxStructPositionDetail detail;
    detail.InstrumentID = "rb2405";
    detail.Direction = CVxEnumDirection::Sell;
    detail.Volume = CVxTypeVolume(3);
    detail.TradeID = "1";
    detail.OpenPrice = CVxTypePrice(3800);
    detail.PositionDate = CVxEnumPositionDate::History;
    CVxStructAccount account;
    account.PreBalance = CVxTypeMoney(100000);
    Call("SetSnapAccount", CVxParam(account));
    Call("SetSnapPositionDetails", CVxParam(std::vector<CVxStructPositionDetail>{detail}));
    Call("SetSnapPositionCombines", CVxParam(std::vector<CVxStructPositionDetail>()));
    Call("SetSnapOrders", CVxParam(std::vector<CVxStructOrder>()));
    Call("SetSnapTrades", CVxParam(std::vector<CVxStructTrade>()));
    Call("SetSnapQuotes", CVxParam(std::vector<CVxStructQuote>()));
    ASSERT_EQ(HandOvers(), 1);
    ASSERT_EQ(Core().Details().size(), 1u);
    ASSERT_EQ(Core().Positions().size(), 1u);
    EXPECT_DOUBLE_EQ(Core().Positions().begin()->second.Position.value, 3);
    EXPECT_DOUBLE_EQ(Core().GetAccount().PreBalance.value, 100000);
}

TEST_F(DataCenterNodes, SetInitedSwitchesTheCoreAndIsInitedBranchesOnIt) {
    FireLog& branch = library.NewLog();
    FireLog& set = library.NewLog();
    CVxNode* isInited = library.Make("DATACENTER_IsInited", &branch);
    CVxNode* setInited = library.Make("DATACENTER_SetInited", &set);
    isInited->GetInPin("In")->Call(CTopic(), CVxParam(std::string("x")));
    setInited->GetInPin("SetInited")->Call(CTopic(), CVxParam());
    EXPECT_TRUE(Core().IsAllInited());
    EXPECT_EQ(set.Pins(), std::vector<std::string>{"Setted"});
    isInited->GetInPin("In")->Call(CTopic(), CVxParam(std::string("y")));
    ASSERT_EQ(branch.Pins(), (std::vector<std::string>{"NotInited", "Inited"}));
    EXPECT_EQ(*branch.fired[0].param.get<std::string>(), "x");
    EXPECT_EQ(*branch.fired[1].param.get<std::string>(), "y");
}
