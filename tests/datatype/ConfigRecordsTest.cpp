// Configuration records: keys, XML forms, defaults for missing entries, GBK files.
#include "datatype/ConfigRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "xmltie/TiXmlTie.h"
#include "TempDir.h"

using VxTest::TempDir;

using namespace VxDataType;
namespace fs = std::filesystem;

namespace {

// Every kind of configuration record, under the names the settings file uses.
struct Holder {
    CVxPaneConfigList panes;
    CVxCustomInstrumentList groups;
    std::vector<CVxStructInstrumentConfig> products;
    CVxAutoStopLossList stops;
    CVxKeyVolumeMultipleList multiples;
    std::vector<CVxStructOptionNameItem> items;
    CVxStructOrderPanelFastKey panelKeys;
    CVxOrderFastKeyList orderKeys;
    CVxOrderActionFastKeyList actionKeys;
    std::map<std::string, std::vector<CVxListColumnDisplay>> columns;
    CVxDescriptorPrice stopPrice;
    std::vector<CVxStructProductAlias> aliases;

    Utility::TieList Ties() {
        Utility::TieList t;
        Utility::AddTie(t, "m_PaneConfig", panes, CVxPaneConfigList());
        Utility::AddTie(t, "m_CustomInstruments", groups, CVxCustomInstrumentList());
        Utility::AddTie(t, "m_ProductConfig", products, std::vector<CVxStructInstrumentConfig>());
        Utility::AddTie(t, "m_StopLossConfig", stops, CVxAutoStopLossList());
        Utility::AddTie(t, "m_VolumeMultipleFastKeys", multiples, CVxKeyVolumeMultipleList());
        Utility::AddTie(t, "m_VPanelItems", items, std::vector<CVxStructOptionNameItem>());
        Utility::AddTie(t, "m_OrderPanelFastKey", panelKeys, CVxStructOrderPanelFastKey());
        Utility::AddTie(t, "m_OrderFastKeys", orderKeys, CVxOrderFastKeyList());
        Utility::AddTie(t, "m_OrderActionFastKeys", actionKeys, CVxOrderActionFastKeyList());
        Utility::AddTie(t, "m_ListCtrlColumns", columns, std::map<std::string, std::vector<CVxListColumnDisplay>>());
        Utility::AddTie(t, "m_StopLossOrderPrice", stopPrice, CVxDescriptorPrice());
        Utility::AddTie(t, "ProductShortChinese", aliases, std::vector<CVxStructProductAlias>());
        return t;
    }
    std::string Image() {
        std::string text;
        Utility::SaveTiesToString(Ties(), "root", text);
        return text;
    }
};

CMultiKey Key(const char* text) {
    CMultiKey k;
    k.FromString(text);
    return k;
}

std::string Fixture(const char* name) { return std::string(VX_SOURCE_DIR) + "/tests/datatype/config_records/" + name; }


Holder Filled() {
    Holder h;
    h.panes.Set({"报价表", true, false, Key("Ctrl + F1"), "行情"});
    h.panes.Set({"持仓", false, true, CMultiKey(), ""});
    CVxStructCustomInstrument group;
    group.GroupName = "主力合约";
    group.FastKey = Key("Alt + 1");
    group.Instruments = {"cu2409", "IF2409", "SP a2409&a2501", "cu2409"};
    group.Exceptions = {"rb2410"};
    h.groups.Set(group);
    h.products.push_back({"cu", CVxTypeVolume(2), "TONG"});
    h.products.push_back({"IF", CVxTypeVolume(), ""});
    h.stops.Set({"IF2409", 10, 20, 5});
    h.multiples.Set({Key("Shift + 2"), 2.5});
    h.items.push_back({CVxTypeString("价格")});
    h.panelKeys.OrderPanelBuy = Key("F1");
    h.panelKeys.OrderPanelAuto = Key("Ctrl + Shift + A");
    CVxStructOrderFastKey k;
    k.KeyCode = Key("F2");
    k.Direction = CVxEnumDirection::Sell;
    k.PriceSelector = COptionEnumPriceSelector::Bid;
    k.PriceAdjust = -3;
    k.Action = CVxEnumUserAction::SendWithoutConfirm;
    k.EffectiveArea = COptionEnumOrderFastKeyArea::Global;
    h.orderKeys.Set(k);
    h.actionKeys.Set({Key("ESC"), CVxEnumUserOrderAction::CancelAll});
    h.columns["ListCtrl持仓"] = {{"合约", 80}, {"方向", 40}};
    h.stopPrice.kind = CVxDescriptorPrice::DescType::Opposite;
    h.stopPrice.adjustment = 2;
    h.stopPrice.price = CVxTypePrice(1234567.125);
    h.aliases.push_back({"cu", "沪铜"});
    return h;
}

}  // namespace

TEST(ConfigRecords, KeysOfTheKeyedLists) {
    CVxStructInstrumentConfig product;
    product.InstrumentID = "IF2409";
    EXPECT_EQ(product.GetKey(), "if2409");
    CVxStructAutoStopLoss stop;
    stop.InstrumentID = "Cu2409";
    EXPECT_EQ(stop.GetKey(), "cu2409");
    CVxOrderFastKeyList keys;
    keys.Set({Key("Ctrl + F1"), CVxEnumDirection::Buy});
    keys.Set({Key("Ctrl + F1"), CVxEnumDirection::Sell});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.begin()->second.Direction, CVxEnumDirection(CVxEnumDirection::Sell));
}

TEST(ConfigRecords, EveryRecordRoundTripsThroughAGbkFile) {
    TempDir dir;
    const std::string path = (dir.path / "records.xml").string();
    Holder h = Filled();
    ASSERT_TRUE(Utility::SaveTiesToFile("GB2312", h.Ties(), path));

    std::string bytes;
    ASSERT_TRUE(Platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GB2312\" ?>", 0), 0u);
    EXPECT_NE(bytes.find(Platform::Utf8ToGbk("<item PaneName=\"报价表\" IsVisible=\"1\" HideTitle=\"0\" "
                                             "FastKey=\"Ctrl + F1\" Alias=\"行情\" />")),
              std::string::npos);
    EXPECT_NE(bytes.find(Platform::Utf8ToGbk("<Direction>　卖</Direction>")), std::string::npos);
    EXPECT_NE(bytes.find("<item>SP a2409&amp;a2501</item>"), std::string::npos);  // the id as stored
    EXPECT_NE(bytes.find("<DefaultVolume>1e+50</DefaultVolume>"), std::string::npos);
    EXPECT_NE(bytes.find(Platform::Utf8ToGbk("DescType=\"对手价\" PriceAdjust=\"2\" Price=\"1234567.125\"")),
              std::string::npos);
    EXPECT_EQ(bytes.find("报价表"), std::string::npos);

    Holder back;
    ASSERT_TRUE(Utility::LoadTiesFromFile(path, back.Ties()));
    EXPECT_EQ(back.Image(), h.Image());
    EXPECT_EQ(back.groups.At("主力合约").Instruments.size(), 4u);
    EXPECT_EQ(back.stopPrice.price.value, 1234567.125);
    EXPECT_EQ(back.stopPrice.price.decimals, 2);
    EXPECT_FALSE(back.stopPrice.fixed);
}

TEST(ConfigRecords, MissingElementsTakeTheRecordDefaultsEmptyOnesReadEmpty) {
    Holder h;
    std::string error;
    ASSERT_TRUE(Utility::LoadTiesFromFile(Fixture("missing_and_empty.xml"), h.Ties(), &error)) << error;

    const CVxStructPaneConfig& only = h.panes.At("持仓");  // only "PaneName"
    EXPECT_FALSE(only.IsVisible);
    EXPECT_FALSE(only.HideTitle);
    EXPECT_FALSE(only.FastKey.IsSet());
    EXPECT_EQ(only.Alias, "");
    EXPECT_TRUE(h.panes.At("报价表").IsVisible);

    ASSERT_EQ(h.products.size(), 2u);
    EXPECT_EQ(h.products[0].DefaultVolume.value, kNoValue);  // missing: no value, shows "-"
    EXPECT_EQ(h.products[0].DefaultVolume.ToString(), "-");
    EXPECT_EQ(h.products[1].DefaultVolume.value, 0.0);  // present but empty
    EXPECT_EQ(h.products[1].ShortCode, "");

    const CVxStructAutoStopLoss& stop = h.stops.At("if2409");
    EXPECT_EQ(stop.StopLoss, 0);  // empty
    EXPECT_EQ(stop.StopProfit, 0);  // missing

    EXPECT_EQ(double(h.multiples.At(Key("Ctrl + F1")).VolumeMultiple), 1.0);  // missing
    EXPECT_EQ(double(h.multiples.At(Key("Ctrl + F2")).VolumeMultiple), 0.0);  // empty

    const CVxStructOrderFastKey& k = h.orderKeys.At(Key("F5"));
    EXPECT_EQ(k.Direction, CVxEnumDirection(CVxEnumDirection::Buy));
    EXPECT_EQ(k.EffectiveArea, COptionEnumOrderFastKeyArea(COptionEnumOrderFastKeyArea::QuoteList));
    EXPECT_EQ(k.PriceAdjust.value, 2);

    EXPECT_EQ(h.stopPrice.kind, CVxDescriptorPrice::DescType(CVxDescriptorPrice::DescType::Opposite));
    EXPECT_EQ(h.stopPrice.adjustment.value, 2);
    EXPECT_EQ(h.stopPrice.price.value, kNoValue);

    // Members whose elements are missing take their defaults.
    EXPECT_TRUE(h.groups.empty());
    EXPECT_FALSE(h.panelKeys.OrderPanelBuy.IsSet());
}

TEST(ConfigRecords, CommentsAreSkippedAndDuplicateKeysResolved) {
    Holder h;
    ASSERT_TRUE(Utility::LoadTiesFromFile(Fixture("comments_and_duplicates.xml"), h.Ties()));
    ASSERT_EQ(h.panes.size(), 1u);
    EXPECT_EQ(h.panes.At("成交记录").Alias, "第二");  // a later keyed entry wins

    const CVxStructCustomInstrument& g = h.groups.At("自选一");
    EXPECT_EQ(g.FastKey, Key("Ctrl + 1"));
    ASSERT_EQ(g.Instruments.size(), 3u);  // order and duplicates kept
    EXPECT_EQ(g.Instruments[1], CVxTypeInstrumentID("au2412"));
    EXPECT_EQ(g.Exceptions.size(), 1u);

    ASSERT_EQ(h.actionKeys.size(), 1u);
    EXPECT_EQ(h.actionKeys.At(Key("ESC")).Action, CVxEnumUserOrderAction(CVxEnumUserOrderAction::CancelAll));

    ASSERT_EQ(h.columns.size(), 2u);
    ASSERT_EQ(h.columns["ListCtrl持仓"].size(), 1u);
    EXPECT_EQ(h.columns["ListCtrl持仓"][0].Name, "合约");  // the first sequence of a key counts
    ASSERT_EQ(h.columns["ListCtrl成交记录"].size(), 1u);
    EXPECT_EQ(h.columns["ListCtrl成交记录"][0].Width, 0);
}

TEST(ConfigRecords, ABrokenFileChangesNothingAndStays) {
    const std::string path = Fixture("broken.xml");
    std::string before;
    ASSERT_TRUE(Platform::ReadWholeFile(path, before));
    Holder h = Filled();
    const std::string image = h.Image();
    EXPECT_FALSE(Utility::LoadTiesFromFile(path, h.Ties()));
    EXPECT_EQ(h.Image(), image);
    std::string after;
    ASSERT_TRUE(Platform::ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
}
