// The tick path into the quote table: a custom group of 500 instruments shown with all
// quote columns (and the skin's change colours for the price columns), and each round
// 200 quote updates stored by the trading core, each published as a refresh that the
// pane applies to its row and repaints at once. Off-screen (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchPanes.h"
#include "TestSupport.h"
#include "core/VxCore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/CustomControlClasses.h"
#include "skin/SkinElement.h"
#include "views/ViewQuoteList.h"

using namespace VxDataType;

namespace {

constexpr int kRows = 500;
constexpr int kUpdates = 200;

std::string InstrumentOf(int i) { return "ag" + std::to_string(2000 + i); }

void BM_QuoteUpdates200Into500(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = (std::filesystem::temp_directory_path() / "vxbenchXXXXXX").string();
    folder = ::mkdtemp(folder.data());
    std::filesystem::create_directories(std::filesystem::path(folder) / "config");
    Utility::SetModuleFolder(folder);
    CConfigBase::SetErrorReporter([](const std::string&, const std::string&) {});
    Platform::InitUiApplication();
    Skin::RegisterCustomControlClasses();
    Platform::AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
    CConfig& config = CConfig::GetInstance();
    static Skin::CSkinElement skin;
    auto list = std::make_shared<Skin::CSkinElement>();
    for (const char* caption : {"最新价", "买价", "卖价"}) {
        auto style = std::make_shared<Skin::CSkinElement>();
        style->m_Colors["BackgroundUpdate"] = Platform::RGB(255, 200, 200);
        list->m_Children[caption] = style;
    }
    skin.m_Children["3101"] = list;
    Skin::g_pSkinRoot = &skin;

    CVxCore& core = CVxCore::CreateInstance(nullptr, std::string());
    std::vector<CVxStructInstrument> instruments;
    CVxStructCustomInstrument group;
    group.GroupName = "bench";
    for (int i = 0; i < kRows; ++i) {
        CVxStructInstrument instrument;
        instrument.InstrumentID = InstrumentOf(i);
        instrument.ProductID = "ag";
        instrument.PriceTick = CVxTypePrice(1.0);
        instrument.Normalize();
        instruments.push_back(instrument);
        group.Instruments.push_back(instrument.InstrumentID);
    }
    core.SetInstruments(instruments);
    config.m_CustomInstruments.Set(group);
    config.m_CurrentCustomGroup = "bench";
    auto& columns = config.m_ListCtrlColumns["ListCtrl报价表"];
    for (const auto& column : config.m_QuoteColumnInfo) columns.push_back({column.Caption, 70});

    CBenchHost host;
    host.Create(0, Platform::RECT{0, 0, 1400, 800}, "bench");
    host.ShowWindow(Platform::SW_SHOW);
    {
        CViewQuoteList pane;
        pane.Create(host.m_hWnd);
        pane.SetWindowPos(0, 0, 0, 1400, 800, Platform::SWP_NOZORDER);
        pane.ShowWindow(Platform::SW_SHOW);
        pane.BroadcastApplySettings(nullptr);
        Platform::Testing::Pump();
        if (pane.List().GetCount() != kRows || !pane.List().HasChangeStyles()) {
            state.SkipWithError("the quote table could not be made");
        } else {
            CVxStructQuote quote;
            quote.PreSettlementPrice = CVxTypePrice(5000);
            quote.Volume = CVxTypeVolume(1000);
            quote.BidVolume1 = CVxTypeVolume(10);
            quote.AskVolume1 = CVxTypeVolume(12);
            long round = 0;
            for (auto _ : state) {
                for (int u = 0; u < kUpdates; ++u) {
                    // Spread over the table, the first rows (those in view) among them.
                    quote.InstrumentID = InstrumentOf((u * 37 + static_cast<int>(round)) % kRows);
                    const double last = 5000 + ((u + round) % 21) - 10;
                    quote.LastPrice = CVxTypePrice(last);
                    quote.BidPrice1 = CVxTypePrice(last - 1);
                    quote.AskPrice1 = CVxTypePrice(last + 1);
                    core.OnQuote(quote);
                }
                ++round;
            }
            state.SetItemsProcessed(state.iterations() * kUpdates);
        }
    }
    host.DestroyWindow();
    CVxCore::Shutdown();
    Platform::Testing::Pump();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_QuoteUpdates200Into500)->Unit(benchmark::kMillisecond);
