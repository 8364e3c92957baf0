// The display page: the pane list, bindings, transparency and the colour schemes.
#include "options/OptionDisplay.h"

#include "options/DataExchange.h"
#include "options/PageLists.h"
#include "options/OptionSources.h"
#include "options/SchemeFile.h"
#include "platform/ui/Controls.h"
#include "settings/Folders.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructPaneConfig;

namespace {
constexpr const char* kCurrentDisplayScheme = "当前方案";
constexpr int kMostTransparent = 230;
}  // namespace

void COptionDisplay::InitPage() {
    AttachList(m_List, GetDlgItem(1160));
    m_List.AddColumn("板块名称", &CVxStructPaneConfig::PaneName, 110);
    m_List.AddColumn("是否显示", &CVxStructPaneConfig::IsVisible, 100, ListCtrl::ITEM_FORMAT_CHECKBOX);
    m_List.AddColumn("隐藏标题", &CVxStructPaneConfig::HideTitle, 100, ListCtrl::ITEM_FORMAT_CHECKBOX);
    AddKeyColumn(m_List, "快捷键", &CVxStructPaneConfig::FastKey, 105);
    m_List.AddColumn("标题别名", &CVxStructPaneConfig::Alias, 105, ListCtrl::ITEM_FORMAT_EDIT);
    AddOption(DDX_Bool, &CConfig::m_FixPane, 1122, "◆关闭【板块拖拽】功能，将布局固定在当前状态");
    AddOption(DDX_Bool, &CConfig::m_ShowPaneFastKeyOnLabel, 1180, "◆在板块的抬头行显示此板块的快捷键");
    AddOption(DDX_Bool, &CConfig::m_AlwayseTop, 1181, "◆澜岳始终显示在屏幕的最上层，不会被覆盖");
    AddOption(DDX_Bool, &CConfig::m_MinimizeToTray, 1118, "◆最小化软件的时候，最小化到屏幕右下角的系统托盘");
    AddOption(DDX_Int, &CConfig::m_AutoLockTime, 1207,
              "◆设置N秒无操作以后，计算机将进入锁屏状态。解除锁屏需要输入软件密码(设置为0不锁定)");
    CTrackBarCtrl(GetDlgItem(1316)).SetRange(0, kMostTransparent, FALSE);
    ReadSkinFileSchemes(Utility::GetModulePath("config/skinfiles.xml"), m_Schemes);
    CComboBox schemes(GetDlgItem(1156));
    schemes.AddString(kCurrentDisplayScheme);
    for (const auto& entry : m_Schemes) schemes.AddString(entry.first);
}

void COptionDisplay::OnLoad(CConfig& config) {
    m_List.DeleteAllItems();
    const std::vector<std::string> panes = PaneNames(config);
    for (const std::string& name : panes) {
        CVxStructPaneConfig row;
        row.PaneName = name;
        row.IsVisible = true;
        m_List.AddItem(row);
    }
    for (const auto& entry : config.m_PaneConfig) {
        if (m_List.IndexOfRow(entry.second) >= 0) m_List.UpdateItem(entry.second);
    }
    CComboBox(GetDlgItem(1156)).SetCurSel(0);
    CTrackBarCtrl(GetDlgItem(1316)).SetPos(config.m_LayeredWindowAlpha);
}

void COptionDisplay::OnSave(CConfig& config) {
    config.m_PaneConfig.clear();
    for (const CVxStructPaneConfig& row : Rows(m_List)) config.m_PaneConfig.Set(row);
    CComboBox schemes(GetDlgItem(1156));
    if (schemes.GetCurSel() > 0) {
        auto scheme = m_Schemes.find(schemes.GetLBText(schemes.GetCurSel()));
        if (scheme != m_Schemes.end()) config.m_SkinElement.LoadFile(Utility::GetModulePath("config/" + scheme->second));
    }
    config.m_LayeredWindowAlpha = CTrackBarCtrl(GetDlgItem(1316)).GetPos();
}

LRESULT COptionDisplay::OnListSkin(WORD, WORD, HWND, BOOL&) {
    GotoPage(m_hWnd, "显示/表格字体颜色");
    return 0;
}

}  // namespace Option
