// Shared pieces of the pane tests: a private program folder for the settings record, the
// UI application with its message loop and the shipped dialog templates, a skin root of
// the test's own, the trading core over no trading API with two instruments, a recorder
// of topics, stand-ins for the order service, and the refresh publications.
#pragma once

#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ProgramFolder.h"
#include "TestSupport.h"
#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/CustomControlClasses.h"
#include "skin/SkinElement.h"
#include "views/PaneSupport.h"

namespace PaneTest {

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

// A topic as a subscriber received it.
struct Got {
    CTopic topic;
    CVxParam param;
};

// Sends and posts to the panes and records what they publish.
class CRecorder : public Dispatcher::CDispatcherAgentWindow {
public:
    CRecorder() : CDispatcherAgentWindow("PaneTestRecorder") {}
    void Listen(const CTopic& topic) {
        Subscribe(topic, boost::function<void(const CTopic&, const CVxParam&)>(
                             [this](const CTopic& t, const CVxParam& p) { got.push_back({t, p}); }));
    }
    std::vector<Got> Of(const std::string& key, const std::string& value) const {
        std::vector<Got> out;
        for (const Got& g : got) {
            if (g.topic.HasKey(key) && g.topic.GetValue(key) == value) out.push_back(g);
        }
        return out;
    }
    template <class T>
    void Refresh(const std::string& kind, const std::vector<const T*>& records) {
        Send(Views::RefreshTopic(kind), CVxParam(std::set<const T*>(records.begin(), records.end())));
    }
    std::vector<Got> got;
};

// The order service's preparation and road, recording what the panes hand them. The
// preparation answers with one insert of the order as described; the confirmation is
// accepted, or switched off with `untickConfirm`.
class CFakeOrderService : public Dispatcher::CDispatcherAgentWindow {
public:
    struct Pack {
        CVxOrderActionPack pack;
        std::string description;
        bool confirm;
        int action;
    };
    CFakeOrderService() : CDispatcherAgentWindow("PaneTestOrderService") {
        using Prepare = void(CVxOrderActionPack&, const CVxTypeInstrumentID&, CVxEnumDirection, CVxEnumOffsetFlag,
                             const CVxDescriptorPrice&, const CVxDescriptorVolume&, CVxEnumHedgeFlag);
        Subscribe(Views::ServiceTopic("APP_ORDERACTION", "PrepareMakeOrder"),
                  boost::function<Prepare>([](CVxOrderActionPack& pack, const CVxTypeInstrumentID& id,
                                                  CVxEnumDirection direction, CVxEnumOffsetFlag offset,
                                                  const CVxDescriptorPrice& price, const CVxDescriptorVolume& volume,
                                                  CVxEnumHedgeFlag hedge) {
                      pack.m_Actions.emplace_back(id, direction, offset, price.price, volume.volume,
                                                  CVxEnumOrderPriceType::LimitPrice, hedge);
                  }));
        Subscribe(Views::ServiceTopic("APP_ORDERACTION", "CancelOrderByDescriptor"),
                  boost::function<void(const CVxDescriptorOrderAlive&)>(
                      [this](const CVxDescriptorOrderAlive& d) { cancels.push_back(d); }));
        Views::COrderRoad road;
        road.MakeOrderPack = [this](const CVxOrderActionPack& pack, const std::string& description, bool* confirm,
                                    int action) {
            packs.push_back({pack, description, confirm && *confirm, action});
            if (confirm && untickConfirm) *confirm = false;
            return true;
        };
        road.MakeOrder = [this](const CVxDescriptorPrice& price, const CVxDescriptorVolume& volume,
                                const CVxTypeInstrumentID& id, CVxEnumUserAction* action, CVxEnumDirection direction,
                                CVxEnumOffsetFlag offset, CVxEnumHedgeFlag hedge, bool closeOnly) {
            orders.push_back({price, volume, id, action->code, direction, offset, hedge, closeOnly});
            if (untickConfirm && *action == CVxEnumUserAction::SendWithConfirm) *action = CVxEnumUserAction::SendWithoutConfirm;
        };
        Views::SetOrderRoad(road);
    }
    ~CFakeOrderService() override { Views::SetOrderRoad(Views::COrderRoad()); }

    // One gesture handed to MakeOrder.
    struct Gesture {
        CVxDescriptorPrice price;
        CVxDescriptorVolume volume;
        CVxTypeInstrumentID instrument;
        int action;
        CVxEnumDirection direction;
        CVxEnumOffsetFlag offset;
        CVxEnumHedgeFlag hedge;
        bool closeOnly;
    };

    bool untickConfirm = false;  // the confirmation's "以后不再确认"
    std::vector<Pack> packs;
    std::vector<Gesture> orders;
    std::vector<CVxDescriptorOrderAlive> cancels;
};

// The main frame's stand-in: the parent of the panes.
class CHost : public CWindowImpl<CHost, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS("VxPaneTestHost")
    BEGIN_MSG_MAP(CHost)
    END_MSG_MAP()
};

class PaneFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool once = [] {
            VxTest::ProgramFolder();
            InitUiApplication();
            static CMessageLoop loop;
            if (!AppModule().GetMessageLoop()) AppModule().AddMessageLoop(&loop);
            Skin::RegisterCustomControlClasses();
            AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
            CConfig::GetInstance();  // before the test's skin root, since it roots its own
            return true;
        }();
        (void)once;
    }

    void SetUp() override {
        host.Create(0, RECT{0, 0, 900, 600}, "host");
        host.ShowWindow(SW_SHOW);
        previousRoot = Skin::g_pSkinRoot;
        Skin::g_pSkinRoot = &skin;
        core = &CVxCore::CreateInstance(nullptr, std::string());
        std::vector<CVxStructInstrument> instruments;
        for (const auto& [id, exchange, tick] : {std::tuple<const char*, int, double>{"rb2410", 1, 1.0},
                                                 {"m2409", 2, 1.0}, {"IF2406", 4, 0.2}}) {
            CVxStructInstrument instrument;
            instrument.InstrumentID = id;
            instrument.ProductID = std::string(id).substr(0, std::string(id).find_first_of("0123456789"));
            instrument.ExchangeID = exchange;
            instrument.VolumeMultiple = CVxTypeMultiple(10);
            instrument.PriceTick = CVxTypePrice(tick);
            instrument.Normalize();
            instruments.push_back(instrument);
        }
        core->SetInstruments(instruments);
        saved = std::make_unique<CConfig>(false);
        saved->CopyFrom(CConfig::GetInstance());
    }

    void TearDown() override {
        CConfig::GetInstance().CopyFrom(*saved);
        CConfig::GetInstance().m_InstrumentID = CVxTypeInstrumentID();
        CVxCore::Shutdown();
        if (host.IsWindow()) host.DestroyWindow();
        Testing::Pump();
        Skin::g_pSkinRoot = previousRoot;
    }

    // A quote of the day stored in the core.
    CVxStructQuote* StoreQuote(const char* id, double last, double bid = 0, double ask = 0) {
        CVxStructQuote quote;
        quote.InstrumentID = id;
        quote.LastPrice = CVxTypePrice(last);
        quote.PreSettlementPrice = CVxTypePrice(last - 10);
        quote.BidPrice1 = CVxTypePrice(bid ? bid : last - 1);
        quote.BidVolume1 = CVxTypeVolume(5);
        quote.AskPrice1 = CVxTypePrice(ask ? ask : last + 1);
        quote.AskVolume1 = CVxTypeVolume(7);
        quote.Volume = CVxTypeVolume(100);
        core->OnQuote(quote);
        return core->GetQuote(id);
    }

    // Makes every column of the table the list's saved column choice.
    template <class Table>
    static void UseAllColumns(const std::string& listName, const Table& table) {
        auto& saved = CConfig::GetInstance().m_ListCtrlColumns[listName];
        saved.clear();
        for (const auto& column : table) {
            CVxListColumnDisplay display;
            display.Name = column.Caption;
            display.Width = 80;
            saved.push_back(display);
        }
    }

    // Shows a pane created from its template inside a host-sized area.
    template <class Pane>
    void Show(Pane& pane, int width = 700, int height = 300) {
        ASSERT_TRUE(pane.Create(host.m_hWnd));
        pane.SetWindowPos(0, 0, 0, width, height, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
        Testing::Pump();
    }

    // Clicks a row of a list at its first column.
    template <class List>
    void ClickRow(List& list, int row) {
        RECT cell{};
        ASSERT_TRUE(list.GetCellRect(row, 0, cell));
        Testing::Click(list.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    CHost host;
    Skin::CSkinElement skin;
    Skin::CSkinElement* previousRoot = nullptr;
    CVxCore* core = nullptr;
    std::unique_ptr<CConfig> saved;
    CRecorder recorder;
};

}  // namespace PaneTest
