// Order updates into a shown order list of 2,000 rows with all order columns and the
// skin's change styles on: each round updates 500 orders (price and volume changed), as
// a burst of order returns does. The list is off-screen (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "listctrl/TradingLists.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/SkinElement.h"

using namespace VxDataType;

namespace {

class CHost : public Platform::CWindowImpl<CHost, Platform::CWindow, Platform::CFrameWinTraits> {
public:
    DECLARE_WND_CLASS("VxListBenchHost")
    BEGIN_MSG_MAP(CHost)
    END_MSG_MAP()
};

// A private program folder (returned), the settings record and a skin with change styles.
std::string PrepareProcess(Skin::CSkinElement& skin, int listId) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = (std::filesystem::temp_directory_path() / "vxbenchXXXXXX").string();
    folder = ::mkdtemp(folder.data());
    std::filesystem::create_directories(std::filesystem::path(folder) / "config");
    Utility::SetModuleFolder(folder);
    CConfigBase::SetErrorReporter([](const std::string&, const std::string&) {});
    CConfig::GetInstance();
    auto list = std::make_shared<Skin::CSkinElement>();
    for (const char* caption : {"报单价格", "未成交手数"}) {
        auto style = std::make_shared<Skin::CSkinElement>();
        style->m_Colors["BackgroundUpdate"] = Platform::RGB(255, 200, 200);
        list->m_Children[caption] = style;
    }
    skin.m_Children[std::to_string(listId)] = list;
    Skin::g_pSkinRoot = &skin;
    return folder;
}

CVxStructOrder Order(std::uint32_t id, double price, double volume) {
    CVxStructOrder o;
    o.UniqueID = CVxOrderUniqueID(id);
    o.OrderSeqID = CVxTypeOrderSeqID(static_cast<int>(id));
    o.OrderID = "      " + std::to_string(100000 + id);
    o.InstrumentID = "IF2403";
    o.Price = CVxDescriptorPrice(CVxTypePrice(price));
    o.Volume = CVxDescriptorVolume(CVxTypeVolume(volume));
    o.VolumeTotal = CVxTypeVolume(volume);
    o.VolumeTraded = CVxTypeVolume(0);
    return o;
}

void BM_OrderUpdates500Into2000(benchmark::State& state) {
    constexpr int kListId = 4201;
    static Skin::CSkinElement skin;
    const std::string folder = PrepareProcess(skin, kListId);
    CConfig& config = CConfig::GetInstance();
    config.m_ListCtrlColumns["ListCtrl未成交单"] = config.m_DefaultListCtrlColumns["ListCtrl未成交单"];
    CHost host;
    host.Create(0, Platform::RECT{0, 0, 1200, 700}, "bench");
    host.ShowWindow(Platform::SW_SHOW);
    CVxListCtrlOrder list("ListCtrl未成交单", &config.m_OrderColumnInfo);
    list.m_bCommitEdits = false;
    Platform::HWND control = Platform::CreateWindowEx(0, "Static", "", Platform::WS_CHILD | Platform::WS_VISIBLE, 0, 0,
                                                      1200, 700, host.m_hWnd, kListId);
    if (!list.AttachToControl(control) || !list.HasChangeStyles()) {
        state.SkipWithError("the list could not be made");
        std::filesystem::remove_all(folder);
        return;
    }
    for (std::uint32_t id = 1; id <= 2000; ++id) list.UpdateItem(Order(id, 3500, 2));
    double price = 3500;
    for (auto _ : state) {
        price += 0.2;
        for (std::uint32_t k = 0; k < 500; ++k) list.UpdateItem(Order(2000 - 4 * k, price, 1 + (k & 1)));
        Platform::Testing::Pump();  // repaints and due highlight resets, as the loop would run them
    }
    state.SetItemsProcessed(state.iterations() * 500);
    host.DestroyWindow();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OrderUpdates500Into2000)->Unit(benchmark::kMicrosecond);

}  // namespace
